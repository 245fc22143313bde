/*
 * Turns a boxed value into an observable: an object it holds is used itself, otherwise a fixed
 * list of plain types is tried, each as a scalar and then as an array.
 */
#include "orvanta/data_structure/list.h"

namespace orvanta {
namespace {

template <class P>
Ref<Object> ObservableFrom(const Any& value) {
  using Element = ScalarFor<P>;
  if (const P* plain = value.TryGet<P>()) return Element::New(*plain);
  if (const auto* items = value.TryGet<std::vector<P>>()) return List<Element>::New(*items);
  if constexpr (std::is_same_v<P, bool>) {  // authored arrays of flags are deques
    if (const auto* items = value.TryGet<std::deque<P>>()) return List<Element>::New(*items);
  }
  return nullptr;
}

template <class... Ps>
Ref<Object> ObservableFromOneOf(const Any& value) {
  // The fold over || stops at the first type that yields an object; if none does, the last null is
  // returned.
  Ref<Object> result;
  ((result = ObservableFrom<Ps>(value)) || ...);
  return result;
}

}  // namespace

Ref<Object> Object::FromObject(const Any& value) {
  if (const Ref<RefCounted> object = value.Object()) return As<Object>(object);
  return ObservableFromOneOf<uint8_t, bool, int64_t, int32_t, int16_t, double, float, std::string, Rgba, Vec2, Vec2i,
                             Vec3, Vec3i>(value);
}

}  // namespace orvanta
