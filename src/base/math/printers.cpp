/*
 * Writes math values to a stream for test messages. Floats go through to_chars, so the stream's
 * precision and flags do not affect them, while integer vectors use their own ToString.
 */
#include "base/math/printers.h"

#include <charconv>
#include <ostream>

namespace base {
namespace {

/// The shortest text that reads back as the same float.
void PrintFloat(float value, std::ostream& out) {
  // The shortest form of a float takes far fewer than 32 characters, so to_chars has room.
  char text[32];
  out.write(text, std::to_chars(text, std::end(text), value).ptr - text);
}

template <class... Values>
void PrintList(std::ostream& out, std::string_view name, Values... values) {
  out << name << '(';
  // The fold runs left to right, and exchange gives true just once, so the first value gets no
  // comma.
  bool first = true;
  ((out << (std::exchange(first, false) ? "" : ", "), PrintFloat(values, out)), ...);
  out << ')';
}

}  // namespace

// ToString keeps two decimals and would show 2.001 and 2.002 alike.
void PrintTo(Vec2 v, std::ostream* out) { PrintList(*out, "", v.x, v.y); }
void PrintTo(Vec3 v, std::ostream* out) { PrintList(*out, "", v.x, v.y, v.z); }
void PrintTo(Vec2i v, std::ostream* out) { *out << v.ToString(); }
void PrintTo(Vec3i v, std::ostream* out) { *out << v.ToString(); }
void PrintTo(Rgba colour, std::ostream* out) { PrintList(*out, "RGBA", colour.r, colour.g, colour.b, colour.a); }
void PrintTo(const Rect& rect, std::ostream* out) { PrintList(*out, "Rect", rect.x, rect.y, rect.width, rect.height); }

void PrintTo(const Bounds& bounds, std::ostream* out) {
  *out << "Bounds(";
  PrintTo(bounds.center, out);
  *out << ", ";
  PrintTo(bounds.size, out);
  *out << ')';
}

}  // namespace base
