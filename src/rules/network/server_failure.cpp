/*
 * Turns the server's failure text into a message for the player. ServerFailure::Parse reads the
 * JSON, then FailureMessage looks up the description of its type and fills in the arguments. Where
 * one of these steps yields nothing, ShowServerFailure logs the raw text and falls back to a
 * general error.
 */
#include "rules/network/server_failure.h"

#include "engine/assets/json.h"
#include "orvanta/localization/localization_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/table/text.schema.h"

namespace rules {
namespace {

// A string goes in without its JSON quotes. A null becomes an empty argument instead of being
// dropped, so the arguments after it keep their positions.
std::string PlainArgument(const Json& value) {
  if (value.IsString()) return value.String();
  if (value.IsBool()) return ToText(value.Bool());
  if (value.IsNumber() && !value.IsInteger()) return ToText(value.Number());
  return value.IsNull() ? "" : value.ToString();
}

std::optional<std::string> FailureMessage(const std::string& text) {
  std::optional<ServerFailure> failure = ServerFailure::Parse(text);
  if (!failure) return std::nullopt;
  std::optional<std::string> description = ErrorDescription(failure->type);
  // Without arguments the description skips FormatList, so braces in it are shown as they stand.
  if (!description || failure->var.empty()) return description;
  try {
    return FormatList(*description, std::vector<FormatArg>(failure->var.begin(), failure->var.end()));
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<ServerFailure> ServerFailure::Parse(std::string_view text) try {
  const Json json = Json::Parse(text);
  ServerFailure failure{json["type"].Int64()};
  // A "var" that is absent or no array is no failure: the arguments just stay empty.
  if (const Json* arguments = json.Find("var"); arguments && arguments->IsArray()) {
    std::ranges::transform(arguments->Items(), std::back_inserter(failure.var), PlainArgument);
  }
  return failure;
} catch (const ContentError&) {
  return std::nullopt;
}

std::string ServerFailure::ToJson() const {
  // Arguments go out as strings whatever they were when read: an integer 5 that Parse took in is
  // written as "5".
  return Json(Json::Object{{"type", type}, {"var", Json::Array(var.begin(), var.end())}}).ToString();
}

std::optional<std::string> ErrorDescription(int64_t errorCode) {
  auto row = table::ErrorTable::Get(errorCode);
  return LocalizationManager::Instance()->GetString(row ? row->desc : 0);
}

void ShowErrorCode(int64_t errorCode) { PendingTexts::ShowError(ErrorDescription(errorCode).value_or("")); }

void ShowServerFailure(const std::string& text) {
  if (std::optional<std::string> message = FailureMessage(text)) return PendingTexts::ShowError(*message);
  Log::Error("Receive exception: {0}", text);
  ShowErrorCode(table::ErrorCode::SERVER_ERROR);
}

}  // namespace rules
