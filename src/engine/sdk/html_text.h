#pragma once

#include "engine/common.h"

namespace engine {

/// What a reader sees of a web page, as plain text: one line a block, without tags, comments, scripts and styles.
std::string HtmlToText(std::string_view html);

}  // namespace engine
