/*
 * Checks how a form's name is cut from its template's path, given directly or looked up from a
 * GUID.
 */
#include "forms/form/form_name.h"
#include "forms/common.h"

#include "support/forms/form_fixture.h"

namespace forms {
namespace {

using FormNames = FormTest;

TEST_F(FormNames, AreTheFileNamesOfTheirTemplatesWithoutExtension) {
  // Either kind of slash ends a folder, and only the last extension goes: Portal.Select.prefab in
  // a folder gives Portal.Select.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Assets\\Forms\\PortalSelect.prefab", "PortalSelect"},
      {"Assets/Forms/Portal.Select.prefab", "Portal.Select"},
      {"PortalSelect.prefab", "PortalSelect.prefab"},  // no folder: as it is
      {"Assets/Forms/NoExtension", "NoExtension"},
      {"Assets/UI/Forms/ShopForm.prefab", "ShopForm"},
      {"Assets\\UI\\Talk.Force.prefab", "Talk.Force"},
      {"Assets/UI/NoExtension", "NoExtension"},
      {"Plain.prefab", "Plain.prefab"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FormNameOfPath(path), name) << path;
}

TEST_F(FormNames, AGuidIsTakenForItsTemplatesPath) {
  content.Write("ui/bag/Bag.template", R"({"components": {"UI.Form": {}}})");
  content.Write("Plain.template", R"({"components": {"UI.Form": {}}})");
  EXPECT_EQ(FormNameOfTemplate(AssetManager::AssetPathToGuid("ui/bag/Bag.template")), "Bag");
  // The template lies in no folder, so the rule for bare paths holds here too and the extension
  // stays, whereas ui/bag/Bag.template gives Bag.
  EXPECT_EQ(FormNameOfTemplate(AssetManager::AssetPathToGuid("Plain.template")), "Plain.template");
  EXPECT_EQ(FormNameOfTemplate(""), "");
}

}  // namespace
}  // namespace forms
