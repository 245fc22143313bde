/*
 * Runs data renderers, components that take a provided value and push it into a target such as an
 * image, slider, mesh, scroll view or timeline, and checks the target afterwards. Tests mostly
 * describe a small scene as text for Show, write to its storages with Store and read the result
 * back through Part. Others use Fire to bind a single renderer to given values and run it on the
 * spot. Much depends on when a check is made: some effects are there at once, while others need
 * Step or Settle first, and several tests check both sides of that wait.
 */
#include "binding/common.h"
#include "binding/renderer/slider.h"
#include "display/render/components/mesh_renderer.h"
#include "display/timeline/timeline_director.h"
#include "display/ui/graphics/image.h"
#include "display/ui/widgets/scroll_rect.h"
#include "display/ui/widgets/slider.h"
#include "forms/touch/touch_util.h"
#include "forms/ui_extension/gray_for_image.h"
#include "forms/ui_extension/scroll_view_base.h"
#include "support/binding/screen_test.h"

namespace binding {
namespace {

// Derives from the mesh renderer so that a test can ask about one material slot at a time. A slot
// without any properties counts as having no texture, just like one whose main texture is unset.
class SlotProbe : public MeshRenderer {
  REFLECTED(SlotProbe);

 public:
  bool HasTexture(int slot) const {
    const ShaderProperties* properties = PaintOf(slot).properties;
    return properties && properties->GetTexture(PropertyId::MainTexture());
  }
};

class WidgetRenderers : public ScreenTest {
 protected:
  // Runs the renderer within the call, so a check right after it sees only what the renderer does
  // immediately. Anything put off still needs Step or Settle.
  static void Fire(std::string_view type, FieldValues fields) { AddBound<DataRenderer>(type, fields)->Do(); }
};

TEST_F(WidgetRenderers, AnImageIsBlankUntilItIsFilledGreyedAndEnabled) {
  Show(R"("Flag": {"components": {"DPStorageForBool": {}}}, "Share": {"components": {"DPStorageForDouble": {}}},
    "It": {"components": {"Image": {}, "GrayForImage": {},
      "DRImageFilled": {"dataProvider": "/Share", "targetImage": "."},
      "DRGraphicGray": {"dataProvider": "/Flag", "targetGraphic": "."},
      "DRComponentEnable": {"dataProvider": "/Flag", "targetComponent": ":Image"},
      "RTEventListenerMultiple": {"dataRenderers": [":DRImageFilled", ":DRGraphicGray", ":DRComponentEnable"]}}},
    "Frame": {"components": {"DRComponentEnable": {"dataProvider": "/Flag", "targetComponent": ":Transform"}}})");
  // A copy is a distinct object from the default material, so the identity checks below can tell
  // grey from not grey. The chained assignment keeps a reference to the same copy.
  const Ref<Material> gray = Part<GrayForImage>("It").grayMaterial = Material::Default()->Copy();
  const Image& image = Part<Image>("It");
  EXPECT_EQ(image.FillAmount(), 0);
  // 0.25 has an exact binary form, so the stored double survives narrowing to float and can be
  // compared for equality.
  Store("Share", 0.25);
  EXPECT_EQ(image.FillAmount(), 0.25f);
  // One flag drives both enabling and greying, so the two results must agree. The sequence false,
  // true, false crosses the change in both directions.
  for (bool flag : {false, true, false}) {
    Store("Flag", flag);
    EXPECT_EQ(image.Enabled(), flag);
    EXPECT_EQ(Same(image.GetMaterial(), gray), flag);
  }
  // The loop ended with the flag false, and this renderer reads the same flag, yet its target
  // stays enabled.
  EXPECT_TRUE(Part<Transform>("Frame").Enabled()) << "a transform is never turned off";

  // Here binding and running are separate steps. Binding alone switches the image off although the
  // given value is true, and only Do reads that value and switches it on.
  const Ptr<Image> waiting = SceneObject::Create("Waiting")->AddComponent<Image>();
  const auto renderer = AddBound<DataRenderer>(
      "DRComponentEnable", {{"dataProvider", Given(Boolean::New(true))}, {"targetComponent", waiting}});
  EXPECT_FALSE(waiting->Enabled()) << "off until its flag is read";
  renderer->Do();
  EXPECT_TRUE(waiting->Enabled());
}

TEST_F(WidgetRenderers, AButtonThatCannotBePressedIsGreyedOnlyWhenItIsToldTo) {
  const Ref<Material> gray = Material::Default()->Copy();
  // The grey material is registered on an unrelated object, and neither button has a GrayForImage
  // of its own. A greyed button therefore has to find the material elsewhere in the scene.
  SceneObject::Create("Greys")->AddComponent<GrayForImage>()->grayMaterial = gray;
  Show(R"("Flag": {"components": {"DPStorageForBool": {}}},
    "Plain": {"components": {"Image": {}, "RTEventListener": {"dataRenderer": "."},
      "DRButtonInteractable": {"dataProvider": "/Flag", "targetSceneObject": "."}}},
    "Greyed": {"components": {"Image": {}, "RTEventListener": {"dataRenderer": "."},
      "DRButtonInteractable": {"dataProvider": "/Flag", "targetSceneObject": ".", "isGray": true}}})");
  // The flag says whether the button can be pressed, so grey is its opposite: false gives grey,
  // true takes it away again. "Plain" lacks isGray and keeps its own material throughout.
  for (bool flag : {false, true, false}) {
    SCOPED_TRACE(flag);
    Store("Flag", flag);
    Settle();
    EXPECT_EQ(Same(Part<Image>("Greyed").GetMaterial(), gray), !flag);
    EXPECT_FALSE(Same(Part<Image>("Plain").GetMaterial(), gray));
  }
}

// A trigger-less target takes its state only after the frame, when whatever binds its click has added one; a target
// with a trigger takes it at once.
TEST_F(WidgetRenderers, AButtonWithoutATriggerIsGreyedOnlyAfterTheFrame) {
  const Ref<Material> gray = Material::Default()->Copy();
  SceneObject::Create("Greys")->AddComponent<GrayForImage>()->grayMaterial = gray;
  for (bool withTrigger : {false, true}) {
    SCOPED_TRACE(withTrigger);
    const Ptr<SceneObject> button = SceneObject::Create("Button");
    const Ptr<Image> face = button->AddComponent<Image>();
    // The callback does nothing of use; its presence is what gives the button a trigger before the
    // renderer runs.
    if (withTrigger)
      TouchUtil::OnClick(button, {button, [](Ptr<SceneObject>, PointerEvent&, const Any&) { return false; }});
    Fire("DRButtonInteractable",
         {{"dataProvider", Given(Boolean::New(false))}, {"targetSceneObject", button}, {"isGray", true}});
    // Read before Settle, this separates the two cases: with a trigger the face is already grey,
    // without one it is still unchanged. After Settle both are grey.
    EXPECT_EQ(Same(face->GetMaterial(), gray), withTrigger);
    Settle();
    EXPECT_TRUE(Same(face->GetMaterial(), gray));
  }
}

// Each fill from below is reported, also after the slider has gone back to empty; a full one written again is not.
TEST_F(WidgetRenderers, ASliderReportsEachTimeItFillsFromBelow) {
  Show(R"("Bar": {"components": {"DPStorageForDouble": {}, "Slider": {},
      "DRSlider": {"dataProvider": ".", "targetSlider": "."}, "RTEventListener": {"dataRenderer": "."}}})");
  int filled = 0;
  Part<DRSlider>("Bar").RegisterFilledCallback([&] { ++filled; });
  // Just under 1 counts as full already.
  const std::pair<double, int> steps[] = {{1, 1}, {1.5, 1}, {0, 1},       {1, 2}, {0.5, 2},
                                          {1, 3}, {0, 3},   {0.99999, 3}, {1, 3}};
  // Only a rise to 1 or more from below is counted, so 1, 1.5, 0, 1 gives 1, 1, 1, 2. Going from 0
  // to 0.99999 reports nothing, and the following 1 adds nothing either, because the slider
  // already counted as full.
  for (const auto& [value, expected] : steps) {
    Store("Bar", value);
    Settle();
    EXPECT_EQ(filled, expected) << value;
    EXPECT_EQ(Part<Slider>("Bar").Value(), std::min(static_cast<float>(value), 1.0f)) << "shown, up to its end";
  }
  // Shown afresh within the frame of a write, it checks the frame's value twice; the second check has none.
  Store("Bar", 1.2);
  // The slider already stood at 1, so 1.2 is no rise. Switching the renderer off and on and
  // running it by hand before Settle must not make it forget that, or the 1.5 below would be
  // counted as a fourth fill.
  Part<DRSlider>("Bar").SetEnabled(false);
  Part<DRSlider>("Bar").SetEnabled(true);
  Part<DRSlider>("Bar").Do();
  Settle();
  Store("Bar", 1.5);
  Settle();
  EXPECT_EQ(filled, 3) << "it was full all along";
}

TEST_F(WidgetRenderers, ATextureGoesOnlyIntoTheSlotsOfItsMaterial) {
  content.Write("skin.svg", R"(<svg width="8" height="8"><rect width="4" height="4"/></svg>)");
  // Slot 0 holds the default material and slot 1 this copy. Since the renderer is told to target
  // the copy, a texture appearing in slot 0 would mean that it ignored the material.
  const Ref<Material> skin = Material::Default()->Copy();
  const Ptr<SlotProbe> mesh = SceneObject::Create("Mesh")->AddComponent<SlotProbe>();
  mesh->SetSharedMaterials({Material::Default(), skin});
  Fire("DRRendererTexture",
       {{"dataProvider", Given(String::New("skin"))}, {"targetRenderer", mesh}, {"targetMaterial", skin}});
  // The texture is named by a string and has to be loaded, so frames must pass before the slots
  // are read.
  Step(2);
  Settle();
  EXPECT_FALSE(mesh->HasTexture(0));
  EXPECT_TRUE(mesh->HasTexture(1));

  // A texture that is not there shows none in place of the last one.
  Fire("DRRendererTexture",
       {{"dataProvider", Given(String::New("no such skin"))}, {"targetRenderer", mesh}, {"targetMaterial", skin}});
  Step(2);
  Settle();
  EXPECT_FALSE(mesh->HasTexture(1));

  // Nor does a missing texture on a bare renderer, or a renderer that has gone, fail anything.
  const Ptr<SlotProbe> bare = SceneObject::Create("Bare")->AddComponent<SlotProbe>();
  // This renderer has never had a texture, so there is no last one to clear.
  bare->SetSharedMaterials({skin});
  Fire("DRRendererTexture",
       {{"dataProvider", Given(String::New("no such skin"))}, {"targetRenderer", bare}, {"targetMaterial", skin}});
  // The target renderer is left out of the fields, which stands for one that no longer exists when
  // the texture arrives.
  Fire("DRRendererTexture", {{"dataProvider", Given(String::New("skin"))}, {"targetMaterial", skin}});
  Step(2);
  Settle();
  EXPECT_FALSE(bare->HasTexture(0));
  EXPECT_THAT(TakeErrors(), testing::ElementsAre()) << "nothing fails";
}

TEST_F(WidgetRenderers, TabsSwitchTheirGroupOnAndOff) {
  Show(R"("Keys": {"components": {"DPDefaultForListInt64": {"values": [3, 5]}}},
    "Chosen": {"components": {"DPStorageForInt64": {}}},
    "Group": {"components": {"DPToggleGroup": {"dataProvider": "/Keys", "storage": "/Chosen"}}},
    "Tab": {"components": {"DPDefaultForInt64": {"value": 5}, "DRToggleOn": {"toggleGroup": "/Group", "dataProvider": "."}}},
    "None": {"components": {"DRToggleOff": {"toggleGroup": "/Group"}}})");
  // The order matters: "Tab" stores its own value 5, one of the group's keys, so the 0 after
  // "None" shows that a choice was cleared and not merely that nothing had been chosen.
  for (const auto& [button, expected] : {std::pair{"Tab", 5}, {"None", 0}}) {
    Part<DataRenderer>(button).Do();
    Step();
    EXPECT_EQ(Stored<Int64>("Chosen"), expected);
  }
}

TEST_F(WidgetRenderers, AScrollViewIsLockedByAxisAndJumpsToAnItem) {
  Show(R"("It": {"components": {"RectTransform": {"sizeDelta": [100, 200]},
      "UI.ScrollRect": {"content": "Content", "horizontal": false}, "ScrollView": {"m_Item": "Content/Row"}},
    "children": {"Content": {"components": {"RectTransform": {}}, "children": {"Row": {"components": {"Image": {}}}}}}},
    "Lock": {"components": {"DPStorageForBool": {},
      "DRScrollRectScrolling": {"dataProvider": ".", "targetScrollRect": "/It", "scrollingType": "Horizontal"}}})");
  ScrollViewBase& view = Part<ScrollViewBase>("It");
  view.ReloadData(50);
  // Row 30 of 50 has no item before the jump, so finding one afterwards proves that the view moved
  // there. If it existed already the test would show nothing, hence the assertion that stops it.
  ASSERT_FALSE(view.GetItem(30));
  Fire("DRScrollViewJumpToIndex", {{"dataProvider", Given(Int64::New(30))}, {"targetScrollView", &view}});
  Step();
  EXPECT_TRUE(view.GetItem(30));

  for (bool allowed : {true, false}) {
    // The scroll rect starts with horizontal scrolling off, so the first pass turns it on and the
    // second off again. The type names only the horizontal axis, and vertical must stay on in
    // both.
    Store("Lock", allowed);
    Part<DataRenderer>("Lock").Do();
    EXPECT_EQ(view.GetScrollRect()->horizontal, allowed);
    EXPECT_TRUE(view.GetScrollRect()->vertical);
  }
}

TEST_F(WidgetRenderers, ADropCarriesItsValueAndAnInstanceOfTheNamedTemplate) {
  content.Write("sprout.template", R"({"components": {"RectTransform": {}}})");
  Show(R"("Seed": {"components": {"Image": {}, "DPDefaultForInt64": {"value": 4},
      "DPDragParamProviderForInt64": {"dataProvider": ":DPDefaultForInt64"},
      "DragForTemplate": {"delay": 0, "targetTransform": "/Plot"}, "DPAssetForSceneObject": {"asset": "sprout"},
      "DRDragForTemplate": {"dataProvider": ":DPAssetForSceneObject", "targetDragForTemplate": "."},
      "RTEventListener": {"dataRenderer": "."}}},
    "Plot": {"components": {"RectTransform": {"anchoredPosition": [300, 0]}, "Image": {},
      "DPDragParamAcceptorForInt64": {}, "DPDragStatusAcceptor": {}}})");
  // The providers are picked by position: index 0 is the acceptor of the value and index 1 the
  // status, in the order in which the scene text lists them. Reordering that text would swap them.
  const auto onPlot = Node("Plot")->FindComponents<DataProvider>();
  EXPECT_FALSE(onPlot[0]->Value() || Shown<Boolean>(onPlot[1]));

  const Vec2 plot = ScreenCenterOf(Node("Plot"));
  PressAt(ScreenCenterOf(Node("Seed")));
  // The pointer approaches in several moves and ends on the plot, so the drag is under way and
  // over its target before the release.
  for (Vec2 position : {plot - Vec2{200, 0}, plot - Vec2{100, 0}, plot}) MoveTo(position);
  const auto rects = screen->Root()->FindAllInChildren<RectTransform>();
  // This has to be checked while the pointer is still down, as it concerns the instance carried by
  // the drag. Matching the start of the name allows for a suffix.
  EXPECT_TRUE(std::ranges::any_of(rects, [](auto rect) { return rect->Owner()->Name().starts_with("sprout"); }));
  ReleaseAt(plot);
  EXPECT_EQ(Shown<Int64>(onPlot[0]), 4);
  EXPECT_TRUE(Shown<Boolean>(onPlot[1]));
}

TEST_F(WidgetRenderers, EachDirectorRendererGivesItsOwnCommand) {
  content.Write("a.timeline", R"({"duration": 5, "tracks": []})");
  Show(R"("It": {"components": {"TimelineDirector": {"timeline": "a"}}})");
  using enum TimelineDirector::State;
  // All four commands go to the same director, so each starts from the state the previous one
  // left. "Resume" is tested from Paused; without the pause before it, Playing would prove
  // nothing.
  for (const auto& [command, state] :
       {std::pair{"Play", Playing}, {"Pause", Paused}, {"Resume", Playing}, {"Stop", Stopped}}) {
    // The type name is put together from the command, for example "DRPlayableDirectorPause".
    Fire(Format("DRPlayableDirector{0}", command), {{"playableDirector", &Part<TimelineDirector>("It")}});
    EXPECT_EQ(Part<TimelineDirector>("It").GetState(), state) << command;
  }
}

TEST_F(WidgetRenderers, DestroyersWaitForTheEndOfTheFrameAndSpareInactiveTaggedObjects) {
  // Weak references don't keep the objects alive and turn false once they are destroyed, which is
  // what the checks read.
  const Weak<SceneObject> named = SceneObject::Create("Named"), weed = SceneObject::Create("Weed"),
                          hidden = SceneObject::Create("Hidden");
  weed->SetTag("Weed");
  hidden->SetTag("Weed");
  hidden->SetActive(false);
  Fire("DRSceneObjectDestroy", {{"engineObject", named}});
  Fire("DRSceneObjectDestroyForTag", {{"tag", "Weed"}});
  // Both destroyers have run by now, yet both objects must last until the frame ends.
  EXPECT_TRUE(named && weed);
  Step();
  EXPECT_FALSE(named || weed);
  EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace binding
