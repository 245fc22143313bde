/*
 * Applies the style items of a template's configuration to parts of a screen and checks both the
 * overrides and the way back. GetOriginalStyleBackup has to run before Apply, since it saves the
 * values that Apply replaces, and the backups go into one list that is applied from last to first.
 * Items find their targets by paths relative to the node that holds the configuration. Another
 * test needs no items and listens to the configuration's own enabling and disabling.
 */
#include "project/ui/style/temporary_style.h"
#include "display/ui/canvas_group.h"
#include "display/ui/graphics/image.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class TemporaryStyles : public ScreenTest {};

/// What a renderer does with a configuration: back up, apply, and later restore in reverse. The badge is hidden with
/// its shelf, so only its own flag tells that it was on.
TEST_F(TemporaryStyles, BackupsUndoTheOverridesInReverse) {
  // Two items colour the same panel, green and then blue, so the order of undoing shows in the
  // result. The first backup holds red and the second green: in reverse the panel goes from blue
  // to green to red, while undoing forwards would leave it green.
  Show(R"("Panel": {"components": {"RectTransform": {"sizeDelta": [50, 20]}, "Image": {"color": "#ff0000"}}},
    "Shelf": {"active": false, "children": {"Badge": {}, "Tag": {}}},
    "Style": {"components": {"UITemporaryStyleConfig": {"styleItems": [
      {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "graphic": "../Panel", "color": "#00ff00"},
      null,
      {"$type": "Project.UI.UITemporaryStyleConfig.RectSizeStyleItem", "transform": "../Panel", "size": [80, 30]},
      {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "graphic": "../Panel", "color": "#0000ff"},
      {"$type": "Project.UI.UITemporaryStyleConfig.SceneObjectActiveStyleItem", "sceneObject": "../Shelf/Badge"},
      {"$type": "Project.UI.UITemporaryStyleConfig.ObjectActiveStyleItem", "object": "../Shelf/Tag"}]}}})");
  auto& config = Part<UITemporaryStyleConfig>("Style");
  std::vector<Ref<ITemporaryStyleItem>> backups;
  for (const auto& item : config.styleItems) {
    // The template's null entry reaches this loop, and there is nothing in it to call.
    if (!item) continue;
    // Backing up and applying alternate item by item. Were all backups taken first, both colour
    // backups would hold red and the order would no longer be tested.
    for (auto& backup : item->GetOriginalStyleBackup()) backups.push_back(backup);
    item->Apply();
  }
  auto& image = Part<Image>("Panel");
  EXPECT_EQ(image.Color(), Rgba(0, 0, 1, 1));
  EXPECT_EQ(Part<RectTransform>("Panel").Size(), (Vec2{80, 30}));
  EXPECT_FALSE(Node("Shelf/Badge")->ActiveSelf());
  // The tag's item is written as ObjectActiveStyleItem with "object", the badge's as
  // SceneObjectActiveStyleItem with "sceneObject"; both forms must switch their node off.
  EXPECT_FALSE(Node("Shelf/Tag")->ActiveSelf()) << "the names of earlier files";

  // A backup is recycled only after it was applied, as it must still hold its saved value at that
  // point. The list keeps its references until the test ends but does not use them again.
  for (auto each = backups.rbegin(); each != backups.rend(); ++each) {
    (*each)->Apply();
    (*each)->Recycle();
  }
  EXPECT_EQ(image.Color(), Rgba(1, 0, 0, 1));
  EXPECT_EQ(Part<RectTransform>("Panel").Size(), (Vec2{50, 20}));
  EXPECT_TRUE(Node("Shelf/Badge")->ActiveSelf());
  EXPECT_TRUE(Node("Shelf/Tag")->ActiveSelf());
}

// A group's alpha and raycast blocking and a component's enabling are overridden and given back as they were.
TEST_F(TemporaryStyles, GroupsAndComponentsGetBackTheirOwnValues) {
  // The panel starts at 0.75 rather than at full alpha, so a backup that put back a fixed 1 would
  // fail. In "../Panel:Image" the part after the colon picks the component of the node that is to
  // be disabled.
  Show(R"("Panel": {"components": {"RectTransform": {}, "Image": {}, "CanvasGroup": {"alpha": 0.75}}},
    "Style": {"components": {"UITemporaryStyleConfig": {"styleItems": [
      {"$type": "Project.UI.UITemporaryStyleConfig.CanvasGroupAlphaStyleItem", "componnet": "../Panel", "alpha": 0.25},
      {"$type": "Project.UI.UITemporaryStyleConfig.CanvasGroupBlocksRaycastsStyleItem", "componnet": "../Panel"},
      {"$type": "Project.UI.UITemporaryStyleConfig.ComponentEnableStyleItem", "behaviour": "../Panel:Image"}]}}})");
  std::vector<Ref<ITemporaryStyleItem>> backups;
  for (const auto& item : Part<UITemporaryStyleConfig>("Style").styleItems) {
    for (auto& backup : item->GetOriginalStyleBackup()) backups.push_back(backup);
    item->Apply();
  }
  EXPECT_FLOAT_EQ(Part<CanvasGroup>("Panel").Alpha(), 0.25f);
  EXPECT_FALSE(Part<CanvasGroup>("Panel").BlocksRaycasts());
  EXPECT_FALSE(Part<Image>("Panel").Enabled());

  for (auto each = backups.rbegin(); each != backups.rend(); ++each) (*each)->Apply();
  EXPECT_FLOAT_EQ(Part<CanvasGroup>("Panel").Alpha(), 0.75f);
  EXPECT_TRUE(Part<CanvasGroup>("Panel").BlocksRaycasts());
  EXPECT_TRUE(Part<Image>("Panel").Enabled());
}

// What a file leaves unwritten turns a flag off, and an image takes its sprite's size only when asked to.
TEST_F(TemporaryStyles, UnwrittenFlagsAreOffAndOnlyANativeSizeResizes) {
  // Both rectangles start at 50 by 20 and both images get the same 30 by 10 sprite; only the item
  // for Panel has "nativeSize", so only that rectangle may change.
  Show(R"("Panel": {"components": {"RectTransform": {"sizeDelta": [50, 20]}, "Image": {}, "CanvasGroup": {}}},
    "Other": {"components": {"RectTransform": {"sizeDelta": [50, 20]}, "Image": {}}},
    "Style": {"components": {"UITemporaryStyleConfig": {"styleItems": [
      {"$type": "Project.UI.UITemporaryStyleConfig.CanvasGroupBlocksRaycastsStyleItem", "componnet": "../Panel"},
      {"$type": "Project.UI.UITemporaryStyleConfig.InteractStyleItem", "graphicComponent": "../Panel"},
      {"$type": "Project.UI.UITemporaryStyleConfig.ComponentEnableStyleItem", "behaviour": "../Other:Image"},
      {"$type": "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem", "graphic": "../Panel", "nativeSize": true},
      {"$type": "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem", "graphic": "../Other"}]}}})");
  const Ref<Sprite> sprite = Make<Sprite>(Make<Texture>(Bitmap::Filled(30, 10, Rgba32::White())), Sprite::Shape{});
  for (const auto& item : Part<UITemporaryStyleConfig>("Style").styleItems) {
    // The template names no sprite, so it is set here by reflection. Asking for the field first
    // lets one loop serve the items that have no such field as well.
    if (item->GetTypeInfo().FindField("sprite")) SetField(*item, "sprite", sprite);
    item->Apply();
  }
  EXPECT_FALSE(Part<CanvasGroup>("Panel").BlocksRaycasts());
  // InteractStyleItem was given a target and no flag, which makes the image stop taking raycasts.
  EXPECT_FALSE(Part<Image>("Panel").RaycastTarget());
  EXPECT_FALSE(Part<Image>("Other").Enabled());
  EXPECT_EQ(Part<RectTransform>("Panel").Size(), (Vec2{30, 10}));
  EXPECT_TRUE(Same(Part<Image>("Other").GetSprite(), sprite));
  EXPECT_EQ(Part<RectTransform>("Other").Size(), (Vec2{50, 20}));
}

TEST_F(TemporaryStyles, TheConfigurationTellsOfItsSwitch) {
  Show(R"("Style": {"components": {"UITemporaryStyleConfig": {}}})");
  auto& config = Part<UITemporaryStyleConfig>("Style");
  // Shared, as the teardown disables the configuration once more after the test's locals are gone.
  const auto heard = std::make_shared<std::vector<bool>>();
  // The handlers are added after Show, so an enabling that came with showing the screen goes
  // unheard and the list begins with false.
  config.OnConfigEnabled.Add([heard] { heard->push_back(true); });
  config.OnConfigDisabled.Add([heard] { heard->push_back(false); });
  config.SetEnabled(false);
  config.SetEnabled(true);
  EXPECT_THAT(*heard, testing::ElementsAre(false, true));
}

// The backup of a sprite that took its own size gives the image its former sprite back, at the size it had, however
// far that size is from the former sprite's.
TEST_F(TemporaryStyles, AnImageAtItsSpritesSizeComesBackToItsFormerSpriteAndSize) {
  Show(R"("Panel": {"components": {"RectTransform": {"sizeDelta": [50, 20]}, "Image": {}}},
    "Style": {"components": {"UITemporaryStyleConfig": {"styleItems": [
      {"$type": "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem", "graphic": "../Panel", "nativeSize": true}]}}})");
  const auto sprite = [](int width, int height) {
    return Make<Sprite>(Make<Texture>(Bitmap::Filled(width, height, Rgba32::White())), Sprite::Shape{});
  };
  auto& image = Part<Image>("Panel");
  const Ref<Sprite> former = sprite(30, 10);
  // Setting the sprite leaves the rectangle at 50 by 20, though the sprite is 30 by 10. The size
  // to come back is therefore not the former sprite's own, and a backup that resized to that
  // sprite would give 30 by 10.
  image.SetSprite(former);
  const auto& item = Part<UITemporaryStyleConfig>("Style").styleItems[0];
  SetField(*item, "sprite", sprite(40, 40));
  // Taken while the image still has the former sprite and its 50 by 20; after Apply both would be
  // lost.
  std::vector<Ref<ITemporaryStyleItem>> backups = item->GetOriginalStyleBackup();
  item->Apply();
  // Stops the test if the override did nothing, since the checks at the end would then pass with
  // nothing undone.
  ASSERT_EQ(Part<RectTransform>("Panel").Size(), (Vec2{40, 40}));
  for (auto each = backups.rbegin(); each != backups.rend(); ++each) {
    (*each)->Apply();
    (*each)->Recycle();
  }
  EXPECT_TRUE(Same(image.GetSprite(), former));
  EXPECT_EQ(Part<RectTransform>("Panel").Size(), (Vec2{50, 20}));
}

}  // namespace
}  // namespace project
