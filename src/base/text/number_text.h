// The number formats behind Format and ToText.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

/// `bits` is the value extended to 64 bits; `bytes` is its own width, which the hexadecimal form keeps.
std::string IntegerText(uint64_t bits, int bytes, bool isSigned, std::string_view format);
/// `isFloat`: the value is a widened float, and has no more digits than one.
std::string RealText(double value, bool isFloat, std::string_view format);

}  // namespace base
