#pragma once

#include "pack/common.h"

namespace pack {

/// Where a language's text of an id fills other placeholders than the first language's (`{0}` dropped, or `{1}` in
/// its place), what it leaves out or adds, as "it leaves out {0}"; empty where both fill the same. Every language
/// shows the values that the text's user gives, each where its own words put it.
std::string PlaceholderMismatch(std::string_view first, std::string_view other);

}  // namespace pack
