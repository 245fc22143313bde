#include "pack/binding_check.h"

#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace server {
namespace {

TEST(BindingCheck, NamesFileObjectAndFieldButSparesTemplateInputs) {
  TempFolder folder;
  folder.Write("content/a.scene", R"({"objects": {"Root": {"children": {"Wait": {"active": false, "components": {
    "DPWaitByStatus#set": {"dataProvider": ":DPStorageForBool"}, "DPStorageForBool": {}, "DPWaitByStatus": {}}}}}}})");
  folder.Write("content/broken.template", R"({"components": {"NoSuchClass": {}}})");
  folder.Write("content/item.template", R"({"components": {"DPReference": {}, "DPListElement": {},
    "DPDynamicProperty": {}, "DPDynamicProperty#global": {"isGlobal": true}, "DDNot": {"ignoreNull": true}}})");
  PackContent(folder / "content", folder / "package");

  using testing::HasSubstr;
  const SceneCheck check = CheckBindings(folder / "package", folder / "content");
  EXPECT_THAT(check.warnings,
              testing::ElementsAre(HasSubstr("a.scene: Root/Wait: DPWaitByStatus.dataProvider is not set"),
                                   HasSubstr("item.template: item: DPListElement.dataProvider is not set"),
                                   HasSubstr("item.template: item: DPDynamicProperty lacks a provider")));
  EXPECT_THAT(check.errors, testing::ElementsAre(HasSubstr("broken.template:1: broken: components: NoSuchClass: "
                                                           "there is no type \"NoSuchClass\"")));
}

}  // namespace
}  // namespace server
