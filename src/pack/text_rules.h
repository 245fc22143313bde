#pragma once

#include "pack/common.h"

namespace pack {

/// Where a language's text of an id fills other placeholders than the first language's (`{0}` dropped, or `{1}` in
/// its place), what it leaves out or adds, as "it leaves out {0}"; empty where both fill the same. Every language
/// shows the values that the text's user gives, each where its own words put it.
std::string PlaceholderMismatch(std::string_view first, std::string_view other);

/// The bars of a `|pl2000|`, `|pe...|` or `|pc...|` that has no closing bar, which the game would show as it stands;
/// empty where every one closes.
std::string UnclosedBar(std::string_view text);

/// The placeholder that opens and is not closed, which the game would show as it stands or fail to fill.
std::string UnclosedPlaceholder(std::string_view text);

/// The number of values that a text's placeholders take: one more than the largest index.
size_t PlaceholderCount(std::string_view text);

/// A mistake in the markup of a text, which the game would draw with its tags as letters, or in the wrong style to
/// its end; empty for none.
std::string MarkupMistake(std::string_view text);

}  // namespace pack
