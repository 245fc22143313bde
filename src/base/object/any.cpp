#include "base/object/any.h"

#include "base/math/rgba.h"
#include "base/math/vec.h"
#include "base/text/format.h"

namespace base {
namespace {

const detail::Box& BoxIn(const Ref<RefCounted>& content) { return static_cast<const detail::Box&>(*content); }

template <class... Ts>
std::optional<std::string> FormatOneOf(const Any& value) {
  std::optional<std::string> text;
  ((value.Is<Ts>() ? void(text = Format("{0}", *value.TryGet<Ts>())) : void()), ...);
  return text;
}

}  // namespace

const std::type_info& Any::Type() const {
  if (!HasValue()) return typeid(void);
  const RefCounted& content = *m_Content;
  return m_Boxed ? BoxIn(m_Content).Type() : typeid(content);
}

bool Any::Equals(const Any& other) const {
  if (Same(m_Content, other.m_Content)) return true;
  const void* value = m_Boxed ? other.Find(Type()) : nullptr;
  return value && BoxIn(m_Content).Equals(value);
}

std::string Any::ToString() const {
  if (!HasValue()) return {};
  auto text = FormatOneOf<bool, uint8_t, int32_t, uint32_t, int64_t, uint64_t, float, double, std::string, Vec2, Vec3,
                          Vec2i, Vec3i, Rgba>(*this);
  return text ? *text : ReadableName(Type());
}

const void* Any::Find(const std::type_info& type) const {
  return m_Boxed && Type() == type ? BoxIn(m_Content).Value() : nullptr;
}

void Any::ThrowMismatch(const std::type_info& wanted) const {
  if (!HasValue()) ThrowAbsent(wanted);
  ThrowBadCast(Type(), wanted);
}

}  // namespace base
