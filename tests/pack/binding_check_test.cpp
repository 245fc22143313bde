/*
 * Packs small content folders into a temporary package, runs CheckBindings over package and
 * content, and compares the warnings and errors it returns. PackContent has to come first, since
 * the check is given its output. The faulty contents pack despite their mistakes, so it is the
 * check that reports them: unset providers as warnings, unknown types, pictures and fields as
 * errors.
 */
#include "pack/binding_check.h"
#include "pack/common.h"

#include "display/render/sprite.h"
#include "engine/assets/assets.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

TEST(BindingCheck, NamesFileObjectAndFieldButSparesTemplateInputs) {
  TempFolder folder;
  // Two components of one type stand here: the one marked #set has its provider and goes unnamed,
  // while the other is warned of even though its object is inactive.
  folder.Write("content/a.scene", R"({"objects": {"Root": {"children": {"Wait": {"active": false, "components": {
    "DPWaitByStatus#set": {"dataProvider": ":DPStorageForBool"}, "DPStorageForBool": {}, "DPWaitByStatus": {}}}}}}})");
  folder.Write("content/broken.template", R"({"components": {"NoSuchClass": {}}})");
  // DPReference, the global DPDynamicProperty and the DDNot with ignoreNull must draw no warning:
  // ElementsAre fails on any beyond the three it lists.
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

// The settings of a folder's pictures are read as a picture loads, which may be long after the pack.
TEST(BindingCheck, ReadsThePictureSettingsThatNoSceneNeedsYet) {
  TempFolder folder;
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
  folder.Write("content/art/jelly.svg", svg);
  folder.Write("content/art/rock.svg", svg);
  folder.Write("content/art/images.json", "{\"*\": {\"scale\": 2},\n \"jely.svg\": {\"pixelsPerUnit\": 100}}");
  folder.Write("content/cave/rock.svg", svg);
  // The picture does exist here; only the field is misspelt, pixelPerUnit for pixelsPerUnit.
  folder.Write("content/cave/images.json", R"({"rock.svg": {"pixelPerUnit": 60}})");
  PackContent(folder / "content", folder / "package");

  const SceneCheck check = CheckBindings(folder / "package", folder / "content");
  const std::string content = (folder / "content").string();
  EXPECT_THAT(check.errors,
              testing::ElementsAre(Format("{0}/art/images.json:2: there is no picture \"jely.svg\" beside it; the "
                                          "nearest: jelly.svg",
                                          content),
                                   testing::HasSubstr("cave/images.json: field pixelPerUnit: ImageSettings has no "
                                                      "such field")));
}

// A check refuses what the game stands in for, and then leaves the process standing in again, as the game does.
TEST(BindingCheck, LeavesABrokenPictureStoodInForAfterwards) {
  TempFolder folder;
  folder.Write("content/art/rock.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  PackContent(folder / "content", folder / "package");
  // The check has to run while the picture is still whole, so that the load below meets the state
  // that a finished check leaves behind.
  EXPECT_THAT(CheckBindings(folder / "package", folder / "content").errors, testing::IsEmpty());

  // Broken in the package and after packing, so neither the packer nor the check has seen this
  // text.
  folder.Write("package/art/rock.svg", "a rock");
  Ref<display::Sprite> rock;
  EXPECT_NO_THROW(rock = engine::Assets::Load<display::Sprite>("art/rock.svg"));
  EXPECT_TRUE(rock) << "the placeholder";
}

}  // namespace
}  // namespace pack
