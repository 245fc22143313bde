// The math values are described as records, so that files, cloning and animation treat them like any other.
#include "base/reflect/describe.h"

namespace base {
namespace {

// Members and names are paired by position: for Vec2, &Vec2::x gets "x" and &Vec2::y gets "y". The
// array takes its size from Members, so a name too many does not compile, while one too few leaves
// an empty name.
template <class T, auto... Members>
void DescribeMathValue(std::string_view name, std::array<std::string_view, sizeof...(Members)> fields) {
  Description type = DescribeAs<T>(detail::DottedName("Engine", name));
  // The comma fold runs left to right, which keeps the iterator in step with Members.
  auto field = fields.begin();
  (type.Field(detail::FieldOf<T, Members>(*field++)), ...);
}

ON_LOAD(MathValues) {
  using Key = Curve::Key;
  DescribeMathValue<Vec2, &Vec2::x, &Vec2::y>("Vec2", {"x", "y"});
  DescribeMathValue<Vec3, &Vec3::x, &Vec3::y, &Vec3::z>("Vec3", {"x", "y", "z"});
  DescribeMathValue<Vec2i, &Vec2i::x, &Vec2i::y>("Vec2i", {"x", "y"});
  DescribeMathValue<Vec3i, &Vec3i::x, &Vec3i::y, &Vec3i::z>("Vec3i", {"x", "y", "z"});
  DescribeMathValue<Rgba, &Rgba::r, &Rgba::g, &Rgba::b, &Rgba::a>("Rgba", {"r", "g", "b", "a"});
  DescribeMathValue<Rect, &Rect::x, &Rect::y, &Rect::width, &Rect::height>("Rect", {"x", "y", "width", "height"});
  DescribeMathValue<Bounds, &Bounds::center, &Bounds::size>("Bounds", {"center", "size"});
  // FieldOf keeps the getter of a field's type without calling it, so Curve can be described
  // before Key.
  DescribeMathValue<Curve, &Curve::keys>("Curve", {"keys"});
  DescribeMathValue<Key, &Key::time, &Key::value, &Key::inTangent, &Key::outTangent>(
      "CurveKey", {"time", "value", "inTangent", "outTangent"});
}

}  // namespace
}  // namespace base
