// How an Any shows the numbers, texts, vectors and colours that it may hold.
#include "base/math/rgba.h"
#include "base/math/vec.h"
#include "base/object/any.h"
#include "base/text/format.h"

namespace base {
namespace {

template <class... Ts>
std::optional<std::string> FormatOneOf(const Any& value) {
  std::optional<std::string> text;
  ((value.Is<Ts>() ? void(text = Format("{0}", *value.TryGet<Ts>())) : void()), ...);
  return text;
}

std::optional<std::string> ReadKnownValue(const Any& value) {
  return FormatOneOf<bool, uint8_t, int32_t, uint32_t, int64_t, uint64_t, float, double, std::string, Vec2, Vec3, Vec2i,
                     Vec3i, Rgba>(value);
}

ON_LOAD(AnyShowsItsValues) { Any::SetReader(&ReadKnownValue); }

}  // namespace
}  // namespace base
