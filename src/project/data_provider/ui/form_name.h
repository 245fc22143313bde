#pragma once

#include "project/common.h"

namespace project {

/// The object name of the forms made from a template, given the template's guid: its file name without the extension.
/// A path without a folder stays whole.
std::string FormNameOfTemplate(std::string_view templateGuid);

}  // namespace project
