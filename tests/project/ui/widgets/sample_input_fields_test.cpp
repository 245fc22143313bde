// The input fields of the sample's screens, read from their templates.
#include <nlohmann/json.hpp>

#include "base/system/files.h"
#include "base/text/text.h"
#include "project/common.h"

namespace project {
namespace {

const Path kScreens = Path(ISLAND_SOURCE_DIR) / "content/ui";

bool HasMask(const nlohmann::json& object) {
  const auto components = object.find("components");
  return components != object.end() && components->is_object() && components->contains("RectMask");
}

/// Each field whose label lies under no mask below it, as "file: label", and how many fields there are.
void FindUnmasked(const nlohmann::json& node, const std::string& file, std::vector<std::string>& unmasked,
                  int& fields) {
  if (node.is_array()) {
    for (const nlohmann::json& each : node) FindUnmasked(each, file, unmasked, fields);
    return;
  }
  if (!node.is_object()) return;
  const nlohmann::json* field = nullptr;
  if (const auto components = node.find("components"); components != node.end() && components->is_object()) {
    if (const auto found = components->find("InputField"); found != components->end()) field = &*found;
  }
  if (field && field->contains("label") && (*field)["label"].is_string()) {
    ++fields;
    const std::string label = (*field)["label"];
    bool masked = HasMask(node);
    const nlohmann::json* step = &node;
    const std::vector<std::string> names = Split(label, '/');
    for (size_t index = 0; step && index < names.size(); ++index) {
      const auto children = step->find("children");
      step = children != step->end() && children->contains(names[index]) ? &(*children)[names[index]] : nullptr;
      // The label's own mask would slide along with it.
      if (step && index + 1 < names.size()) masked |= HasMask(*step);
    }
    if (!step || !masked) unmasked.push_back(Format("{0}: {1}", file, label));
  }
  for (const auto& [key, value] : node.items()) FindUnmasked(value, file, unmasked, fields);
}

// A field slides its label sideways to keep the caret in view, and a text longer than the field runs on past it: the
// label must lie within a masked rectangle of the field, or a long gift code is drawn across the settings' panel.
TEST(SampleInputFields, EachLabelIsCutToItsField) {
  std::vector<std::string> unmasked;
  int fields = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kScreens)) {
    if (entry.path().extension() != ".template") continue;
    const nlohmann::json root = nlohmann::json::parse(ReadFile(entry.path()), nullptr, true, /*ignore_comments=*/true);
    FindUnmasked(root, entry.path().lexically_relative(kScreens).string(), unmasked, fields);
  }
  EXPECT_GE(fields, 3) << "the gift code, the friend's number and the name";
  EXPECT_THAT(unmasked, testing::IsEmpty());
}

}  // namespace
}  // namespace project
