/*
 * Runs single renderers against small object trees and checks what they do to lists, images,
 * buttons, grey looks, active flags and parents. A test builds the objects, has Add create a
 * renderer by name with its fields, then as a rule runs it with Do; where it listens as well, a
 * changed value followed by a frame step makes it run again. Values are handed in through Given,
 * so the test keeps the value object and changes it in place. Some renderers finish their work a
 * frame or more later, which is why the steps between a change and its check matter.
 */
#include "display/ui/canvas.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/button.h"
#include "engine/assets/assets.h"
#include "forms/touch/touch_util.h"
#include "forms/ui_extension/gray_for_image.h"
#include "project/bound/screens/ui_elements_renderers.h"
#include "project/common.h"
#include "project/ui/widgets/gray_custom_for_image.h"
#include "project/ui/widgets/ignore_gray.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

class UiElementRenderers : public GameLogicTest {
 protected:
  // The short name is completed to a full type name, and the component is bound to its fields and
  // settled before it is returned. Add does not call Do, so an effect seen without a Do in the
  // test comes from the renderer's start-up.
  Ptr<DataRenderer> Add(std::string_view name, FieldValues fields, Ptr<SceneObject> object = nullptr) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>(Format("Project.Tarnwick.DataRenderer.{0}", name), fields, object);
    Settle();
    return renderer;
  }
  // Gives one flag for each direct child, in sibling order: the length shows how many rows exist,
  // the flags which of them are active.
  static std::vector<bool> Active(const Ptr<SceneObject>& root) {
    std::vector<bool> active;
    for (const Ptr<SceneObject>& child : root->Children()) active.push_back(child->ActiveSelf());
    return active;
  }

  TempContent content;
};

// The row already under the root is the template and serves as the first item, so three items need
// two copies. Rows beyond the count are deactivated and stay in the tree for the next growth.
TEST_F(UiElementRenderers, ItemsByCountReuseTheTemplateFirstAndNeverDestroy) {
  const Ptr<SceneObject> root = SceneObject::Create("List");
  const Ptr<SceneObject> row = SceneObject::Create("Row", root);
  const Ref<Int64> count = Int64::New(0);
  const Ptr<DataRenderer> items = Add("DRCreateItemsByCount", {{"dpCount", Given(count)}, {"element", row}}, root);
  // Listening lets later SetValue calls reach the renderer; Do makes the first run, which hides
  // the template for a count of 0.
  items->OpenEventListen();
  items->Do();
  EXPECT_EQ(Active(root), (std::vector<bool>{false}));
  count->SetValue(3);
  Step();
  EXPECT_EQ(Active(root), (std::vector<bool>{true, true, true}));
  count->SetValue(1);
  Step();
  EXPECT_EQ(Active(root), (std::vector<bool>{true, false, false}));  // the latest go first
  count->SetValue(2);
  Step();
  EXPECT_EQ(Active(root), (std::vector<bool>{true, true, false}));  // and come back first: no copy made
  // A negative count is taken as 0: the three rows are hidden and stay where they are.
  count->SetValue(-4);
  Step();
  EXPECT_EQ(Active(root), (std::vector<bool>{false, false, false}));
}

TEST_F(UiElementRenderers, AnAlphaIsClampedAndKeepsTheColour) {
  const Ptr<Image> image = SceneObject::Create("Icon")->AddComponent<Image>();
  // Red to begin with, so the red channel shows whether writing the alpha kept the rest of the
  // colour.
  image->SetColor({1, 0, 0, 1});
  // The pairs are the alpha given and the alpha expected: 1.7 drops to 1, -0.2 rises to 0, and
  // 0.25 is in range and passes unchanged.
  for (const auto& [given, shown] : std::vector<std::pair<double, float>>{{1.7, 1}, {-0.2, 0}, {0.25, 0.25f}}) {
    Add("DRSetImageAlpha", {{"dpAlpha", Given(Double::New(given))}, {"image", image}})->Do();
    EXPECT_FLOAT_EQ(image->Color().a, shown) << given;
    EXPECT_FLOAT_EQ(image->Color().r, 1);
  }
}

TEST_F(UiElementRenderers, ASpriteOfAnOlderRequestIsNotShownAndAnEmptyNameHides) {
  // The sprites have different sizes, 8 and 16, so the size of the one shown tells whose request
  // won.
  content.Write("a.svg", R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
  content.Write("b.svg", R"(<svg width="16" height="16"><rect width="16" height="16"/></svg>)");
  const Ptr<Image> image = SceneObject::Create("Icon")->AddComponent<Image>();
  const Ref<String> name = String::New("");
  const Ptr<DRSetImageSprite> sprite = Cast<DRSetImageSprite>(
      Add("DRSetImageSprite", {{"targetImage", image}, {"dpSprite", Given(name)}, {"asyncLoad", true}}));
  int raised = 0;
  // Counts the sprites announced. Hiding the image for an empty name is not announced, as the
  // checks on raised show.
  sprite->OnSpriteSet.Add([&](Ptr<Image> shown) {
    EXPECT_TRUE(Same(shown, image));
    ++raised;
  });
  sprite->OpenEventListen();
  sprite->Do();
  EXPECT_FALSE(image->Enabled());
  EXPECT_EQ(raised, 0);

  // Both names are set before a frame passes, so the request for a.svg is outdated when the loads
  // end. The image gets the 16 by 16 of b.svg and the event is raised once, not twice.
  name->SetValue("a.svg");
  name->SetValue("b.svg");
  StepFrames(3);
  ASSERT_TRUE(image->GetSprite());
  EXPECT_EQ(image->GetSprite()->TextureRect().Size(), (Vec2{16, 16}));
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(image->Enabled());

  name->SetValue("");
  Step();
  EXPECT_FALSE(image->Enabled() || image->GetSprite());
  EXPECT_EQ(raised, 1);

  // A load that ends after the renderer is gone changes nothing.
  name->SetValue("a.svg");
  // The renderer goes before the next frame step, while the request just made for a.svg is
  // pending, so the count has to stay at 1.
  DestroyNow(sprite);
  StepFrames(3);
  EXPECT_EQ(raised, 1);
}

// Until its first name arrives the image is hidden only where the renderer is asked to hide it.
TEST_F(UiElementRenderers, ARendererHidesItsImageFromTheStartOnlyWhenAskedTo) {
  content.Write("a.svg", R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
  for (const bool hideOnNull : {true, false}) {
    const Ptr<Image> image = SceneObject::Create("Icon")->AddComponent<Image>();
    // The image has a sprite beforehand; without one, a renderer that clears it could not be told
    // from one that leaves it alone.
    image->SetSprite(Assets::Require<Sprite>("a"));
    // No Do follows, so the hiding checked below happens while the renderer starts. With
    // hideOnNull the sprite goes and the image is disabled; without it both stay as they were.
    Add("DRSetImageSprite", {{"targetImage", image}, {"dpSprite", Given(String::New(""))}, {"hideOnNull", hideOnNull}});
    EXPECT_EQ(image->Enabled(), !hideOnNull) << hideOnNull;
    EXPECT_EQ(static_cast<bool>(image->GetSprite()), !hideOnNull) << hideOnNull;
  }
}

TEST_F(UiElementRenderers, AFitterBesideTheRendererFitsEachSpriteItShows) {
  content.Write("wide.svg", R"(<svg width="40" height="10"><rect width="40" height="10"/></svg>)");
  const Ptr<SceneObject> icon = SceneObject::Create("Icon");
  // The box is 100 by 50 and the sprite 40 by 10, a ratio of 4 to 1. The height stays and the
  // width follows: 50 * 4 = 200.
  icon->AddComponent<RectTransform>()->SetSize({100, 50});
  const Ptr<Image> image = icon->AddComponent<Image>();
  const Ref<String> name = String::New("");
  const Ptr<DataRenderer> sprite = Add("DRSetImageSprite", {{"targetImage", image}, {"dpSprite", Given(name)}}, icon);
  AddComponentByName("Project.UI.ImageAspectRatioFitter", {}, icon);
  // The fitter is already on the icon by now, so it is there for the first sprite shown. The empty
  // name of the first run leaves the box as it is.
  sprite->OpenEventListen();
  sprite->Do();
  EXPECT_EQ(icon->FindComponent<RectTransform>()->Size(), (Vec2{100, 50})) << "nothing shown yet";
  name->SetValue("wide.svg");
  Step();
  EXPECT_EQ(icon->FindComponent<RectTransform>()->Size(), (Vec2{200, 50}));
}

TEST_F(UiElementRenderers, AButtonIsDisabledThroughItsWholeTreeAndGreyedWhereAllowed) {
  // A copy has an identity of its own, so Same can tell an image that was greyed from one that
  // still has the default material.
  const Ref<Material> grey = Material::Default()->Copy();
  SceneObject::Create("Greys")->AddComponent<GrayForImage>()->grayMaterial = grey;
  const Ptr<SceneObject> button = SceneObject::Create("Button");
  const Ptr<Image> face = button->AddComponent<Image>();
  const Ptr<SceneObject> icon = SceneObject::Create("Icon", button);
  icon->AddComponent<Image>();
  icon->AddComponent<IgnoreGray>();
  const Ref<Boolean> interactable = Boolean::New(false);
  const Ptr<DataRenderer> renderer =
      Add("DRButtonInteractableCustom", {{"dataProvider", Given(interactable)}, {"targetSceneObject", button}});
  // Neither object has a trigger yet, so there is nothing to disable on the spot and the state has
  // to wait for the next frame.
  renderer->Do();
  // Bound in the same frame, after the renderer ran: still reached, a frame later.
  for (const Ptr<SceneObject>& object : {button, icon})
    TouchUtil::OnClick(object, {object, [](Ptr<SceneObject>, PointerEvent&, const Any&) { return false; }});
  for (const Ptr<SceneObject>& object : {button, icon})
    EXPECT_FALSE(object->FindComponent<BaseTrigger>()->IsDisable()) << object->Name();
  // The delayed work runs in this step and finds the triggers that OnClick has brought, on the
  // child as well as on the button itself.
  Step();
  for (const Ptr<SceneObject>& object : {button, icon})
    EXPECT_TRUE(object->FindComponent<BaseTrigger>()->IsDisable()) << object->Name();
  EXPECT_FALSE(Same(face->GetMaterial(), grey)) << "greyed only when told to";
  interactable->SetValue(true);
  renderer->Do();  // a trigger exists now: at once
  EXPECT_FALSE(icon->FindComponent<BaseTrigger>()->IsDisable());

  // A second renderer on the same button, now with isGray. The triggers exist, so the face turns
  // grey without a step, while the icon keeps its material because of its IgnoreGray.
  const Ref<Boolean> shut = Boolean::New(false);
  Add("DRButtonInteractableCustom", {{"dataProvider", Given(shut)}, {"targetSceneObject", button}, {"isGray", true}})
      ->Do();
  EXPECT_TRUE(Same(face->GetMaterial(), grey));
  EXPECT_FALSE(Same(icon->FindComponent<Image>()->GetMaterial(), grey)) << "the icon ignores grey";

  // Without a trigger nothing changes before the next frame, and then only to what the latest execution said.
  const Ptr<SceneObject> later = SceneObject::Create("Later");
  const Ptr<Image> laterFace = later->AddComponent<Image>();
  const Ref<Boolean> laterOpen = Boolean::New(false);
  const Ptr<DataRenderer> delayed =
      Add("DRButtonInteractableCustom",
          {{"dataProvider", Given(laterOpen)}, {"targetSceneObject", later}, {"isGray", true}});
  delayed->Do();
  EXPECT_FALSE(Same(laterFace->GetMaterial(), grey)) << "greyed before the frame was over";
  TouchUtil::OnClick(later, {later, [](Ptr<SceneObject>, PointerEvent&, const Any&) { return false; }});
  // The value turns true and the renderer runs again while the work of its first run is still
  // waiting. When the frame comes, that older work must neither disable the trigger nor grey the
  // face.
  laterOpen->SetValue(true);
  delayed->Do();
  Step();
  EXPECT_FALSE(later->FindComponent<BaseTrigger>()->IsDisable()) << "an older delayed state undid a newer one";
  EXPECT_FALSE(Same(laterFace->GetMaterial(), grey));
}

TEST_F(UiElementRenderers, AGreyCoversTheTargetAndItsChildrenOnlyWhenAskedTo) {
  const Ref<Material> grey = Material::Default()->Copy();
  SceneObject::Create("Greys")->AddComponent<GrayForImage>()->grayMaterial = grey;
  const Ptr<SceneObject> panel = SceneObject::Create("Panel");
  const Ptr<Image> face = panel->AddComponent<Image>();
  const Ptr<Image> inner = SceneObject::Create("Inner", panel)->AddComponent<Image>();
  // Without applyChildren the material reaches the panel's own image and stops there. The second
  // renderer below has the same target with applyChildren set, and so reaches Inner.
  Add("DRGraphicGrayCustom", {{"dpIsGray", Given(Boolean::New(true))}, {"targetSceneObject", panel}})->Do();
  EXPECT_TRUE(Same(face->GetMaterial(), grey));
  EXPECT_FALSE(Same(inner->GetMaterial(), grey)) << "its children only when asked to";
  Add("DRGraphicGrayCustom",
      {{"dpIsGray", Given(Boolean::New(true))}, {"targetSceneObject", panel}, {"applyChildren", true}})
      ->Do();
  EXPECT_TRUE(Same(inner->GetMaterial(), grey));
}

// Only the listed graphics take the game's own grey, each but one that ignores it; the grey taken away gives their
// looks back.
TEST_F(UiElementRenderers, TheListedGraphicsGreyButThoseThatIgnoreIt) {
  for (const char* name : {"green.svg", "grey.svg", "red.svg"}) {
    content.Write(name, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  }
  const Ref<Sprite> green = Assets::Require<Sprite>("green");
  SceneObject::Create("Rules")->AddComponent<GrayCustomForImage>([&](GrayCustomForImage& made) {
    // One rule made of three sprites: the normal look and two replacements. This renderer's grey
    // picks the third, so Face goes from green to red.
    made.sprites = {{green, Assets::Require<Sprite>("grey"), Assets::Require<Sprite>("red")}};
  });
  // The three images start with the same green sprite, so a difference later on comes from being
  // listed or from IgnoreGray.
  const auto image = [&](const char* name) {
    const Ptr<Image> made = SceneObject::Create(name)->AddComponent<Image>();
    made->SetSprite(green);
    return made;
  };
  const Ptr<Image> face = image("Face"), icon = image("Icon"), other = image("Other");
  icon->Owner()->AddComponent<IgnoreGray>();
  const Ref<Boolean> gray = Boolean::New(true);
  const Ptr<DataRenderer> greys =
      Add("DRSpecifiedGraphicsGray",
          {{"dpIsGray", Given(gray)}, {"graphics", std::vector<Any>{Ptr<Component>(face), Ptr<Component>(icon)}}});
  greys->Do();
  EXPECT_EQ(face->GetSprite()->Name(), "red") << "the look of a grey that is no disabled button";
  EXPECT_EQ(icon->GetSprite()->Name(), "green");
  EXPECT_EQ(other->GetSprite()->Name(), "green") << "not listed";
  // This renderer was not told to listen, so Do is called again to make it read the new value.
  gray->SetValue(false);
  greys->Do();
  EXPECT_EQ(face->GetSprite()->Name(), "green");
}

TEST_F(UiElementRenderers, ASelectableFollowsItsFlag) {
  const Ptr<display::Button> button = SceneObject::Create("Button")->AddComponent<display::Button>();
  // The same renderer runs for false and then for true, which shows that the flag is read anew at
  // each run and that a shut button can be opened again.
  const Ref<Boolean> open = Boolean::New(false);
  const Ptr<DataRenderer> renderer =
      Add("DRSelectableInteractable", {{"dpInteractable", Given(open)}, {"target", Ptr<Component>(button)}});
  renderer->Do();
  EXPECT_FALSE(button->Interactable());
  open->SetValue(true);
  renderer->Do();
  EXPECT_TRUE(button->Interactable());
}

TEST_F(UiElementRenderers, ObjectsShowTogetherAndTellTheHookFirst) {
  const Ptr<SceneObject> a = SceneObject::Create("A");
  const Ptr<SceneObject> b = SceneObject::Create("B");
  std::vector<std::pair<std::string, bool>> told;
  // The hook is static and so shared by the renderers of this type. Inside it the object's state
  // still differs from the requested one, which shows that the hook is told before the object is
  // switched.
  DRSceneObjectActiveMultiple::DoActive = [&](Ptr<SceneObject> object, bool active) {
    told.emplace_back(object->Name(), active);
    EXPECT_NE(object->ActiveSelf(), active);
  };
  const Ref<Boolean> shown = Boolean::New(false);
  const Ptr<DataRenderer> renderer =
      Add("DRSceneObjectActiveMultiple", {{"dataProvider", Given(shown)}, {"sceneObjects", std::vector<Any>{a, b}}});
  renderer->Do();
  EXPECT_FALSE(a->ActiveSelf() || b->ActiveSelf());
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"A", false}, {"B", false}}));
  // The lambda refers to the local vector told; left in place, it would outlive that vector and a
  // later renderer could call it.
  DRSceneObjectActiveMultiple::DoActive = nullptr;
}

// Hidden by default, objects on a canvas draw nothing until the first decision, and then draw again as it says.
TEST_F(UiElementRenderers, ObjectsHiddenByDefaultDrawAgainOnceTheFirstDecisionIsMade) {
  const Ptr<SceneObject> canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  const Ptr<SceneObject> panel = SceneObject::Create("Panel", canvas);
  const Ptr<Image> face = panel->AddComponent<Image>();
  const Ptr<Image> inner = SceneObject::Create("Inner", panel)->AddComponent<Image>();
  // The list names the panel alone, but Inner lies below it, so the drawing has to come back for
  // the child as well.
  Add("DRSceneObjectActiveMultiple",
      {{"dataProvider", Given(Boolean::New(true))}, {"sceneObjects", std::vector<Any>{panel}}, {"hideOnDefault", true}})
      ->Do();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FALSE(face->IsCulled());
  EXPECT_FALSE(inner->IsCulled());
}

TEST_F(UiElementRenderers, AnObjectCanBeMadeTheLastOfItsSiblings) {
  const Ptr<SceneObject> parent = SceneObject::Create("Parent");
  const Ptr<SceneObject> first = SceneObject::Create("First", parent);
  for (const char* name : {"Second", "Third"}) SceneObject::Create(name, parent);
  // First starts at index 0 of three siblings; moved to the end it has index 2.
  Add("DRSetTransformParentLast", {{"targetTransform", first->GetTransform()}})->Do();
  EXPECT_EQ(first->SiblingIndex(), 2);
}

TEST_F(UiElementRenderers, AnObjectMovesUnderAnotherKeepingItsLocalOrItsWorldPose) {
  const Ptr<SceneObject> from = SceneObject::Create("From"), to = SceneObject::Create("To");
  to->GetTransform()->SetPosition({10, 0, 0});
  // To stands at x 10 and the object at (1, 2, 0) under From. Keeping the local pose adds the new
  // parent's offset and gives (11, 2, 0); keeping the world pose leaves (1, 2, 0).
  for (const bool worldPositionStays : {false, true}) {
    const Ptr<SceneObject> moved = SceneObject::Create("Moved", from);
    moved->GetTransform()->SetLocalPosition({1, 2, 0});
    Add("DRSetTransformParent", {{"targetTransform", moved->GetTransform()},
                                 {"parent", to->GetTransform()},
                                 {"worldPositionStays", worldPositionStays}})
        ->Do();
    EXPECT_TRUE(Same(moved->Parent(), to));
    EXPECT_EQ(moved->GetTransform()->Position(), worldPositionStays ? (Vec3{1, 2, 0}) : (Vec3{11, 2, 0}));
  }

  // Either end missing moves nothing.
  const Ptr<SceneObject> kept = SceneObject::Create("Kept", from);
  // The first renderer lacks the new parent, the second the object to move. Neither may take Kept
  // out of From, for instance by moving it to the root.
  Add("DRSetTransformParent", {{"targetTransform", kept->GetTransform()}})->Do();
  Add("DRSetTransformParent", {{"parent", to->GetTransform()}})->Do();
  EXPECT_TRUE(Same(kept->Parent(), from));
}

}  // namespace
}  // namespace project
