#pragma once

#include "forms/common.h"

namespace forms {

/// The object name of the forms made from a template, given the template's path: its file name without the extension,
/// a backslash parting folders as a slash does. A path without a folder stays whole.
std::string FormNameOfPath(std::string_view path);
/// The same, given the template's guid.
std::string FormNameOfTemplate(std::string_view templateGuid);

}  // namespace forms
