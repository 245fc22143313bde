// The text of a failed reply: {"type": a tid of ErrorTable, "var": [arguments of its message]}.
#pragma once

#include "rules/common.h"

namespace rules {

struct ServerFailure {
  /// Nothing unless the text is a JSON object with an integer "type".
  static std::optional<ServerFailure> Parse(std::string_view text);
  std::string ToJson() const;

  int64_t type = 0;
  std::vector<std::string> var;
};

/// The localized description of an error. An unknown code has text 0; nothing when the text is missing.
std::optional<std::string> ErrorDescription(int64_t errorCode);
void ShowErrorCode(int64_t errorCode);

/// Shows the player the message of a failure text. One that gives no message is logged, and shown as SERVER_ERROR.
void ShowServerFailure(const std::string& text);

}  // namespace rules
