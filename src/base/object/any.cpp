/*
 * Tells what an Any holds, compares it and turns it into text, handing out a boxed value's address
 * only through the exact type check in Find.
 */
#include "base/object/any.h"

namespace base {
namespace {

// The cast is unchecked, so m_Boxed must be true.
const detail::Box& BoxIn(const Ref<RefCounted>& content) { return static_cast<const detail::Box&>(*content); }

constinit std::atomic<Any::Reader> s_Reader = nullptr;

}  // namespace

const std::type_info& Any::Type() const {
  if (!HasValue()) return typeid(void);
  const RefCounted& content = *m_Content;
  return m_Boxed ? BoxIn(m_Content).Type() : typeid(content);
}

bool Any::Equals(const Any& other) const {
  if (Same(m_Content, other.m_Content)) return true;
  // Find gives null unless the other side is boxed with the same type, which BoxOf::Equals needs
  // for its own cast: an int32_t 1 does not equal an int64_t 1.
  const void* value = m_Boxed ? other.Find(Type()) : nullptr;
  return value && BoxIn(m_Content).Equals(value);
}

std::string Any::ToString() const {
  if (!HasValue()) return {};
  const Reader reader = s_Reader.load();
  const std::optional<std::string> text = reader ? reader(*this) : std::nullopt;
  return text ? *text : ReadableName(Type());
}

void Any::SetReader(Reader reader) { s_Reader = reader; }

const void* Any::Find(const std::type_info& type) const {
  return m_Boxed && Type() == type ? BoxIn(m_Content).Value() : nullptr;
}

void Any::ThrowMismatch(const std::type_info& wanted) const {
  if (!HasValue()) ThrowAbsent(wanted);
  ThrowBadCast(Type(), wanted);
}

}  // namespace base
