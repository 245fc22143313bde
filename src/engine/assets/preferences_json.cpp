// The preferences' file in JSON: an object whose members hold integers and texts.
#include "engine/assets/json.h"
#include "engine/device/preferences.h"

namespace engine {
namespace {

Preferences::Values ReadPreferences(std::string_view text) {
  Preferences::Values values;
  const Json root = Json::Parse(text);
  for (const auto& [key, value] : root.Members()) {
    // A member that is not a text is read as an integer, which keeps the map to the two kinds.
    values[key] = value.IsString() ? Preferences::Value(value.String()) : Preferences::Value(value.Int32());
  }
  return values;
}

std::string WritePreferences(const Preferences::Values& values) {
  Json::Object members;
  for (const auto& [key, value] : values) {
    // The constructor is picked by the kind held, so 5 is written as a number and "5" as a text.
    members.emplace_back(key, std::visit([](const auto& held) { return Json(held); }, value));
  }
  return Json(std::move(members)).ToString();
}

// A store that is opened before this has run works without its file.
ON_LOAD(PreferencesInJson) { Preferences::SetFileFormat({&ReadPreferences, &WritePreferences}); }

}  // namespace
}  // namespace engine
