// What the rich-text renderers do to texts, for whoever else needs the same.
#pragma once

#include "project/common.h"

namespace project {

/// Removes the tag pairs that wrap the text from the outside in, as long as each opens with a value ("<color=red>")
/// and closes by the same name; what is left keeps its tags.
std::string StripOuterValueTags(std::string text);

}  // namespace project
