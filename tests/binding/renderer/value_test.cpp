/*
 * Checks the renderers that put a bound value on the screen: lists into rows, flags into
 * visibility, names into sprites, colours into materials, numbers into animator parameters and
 * vectors into transforms. Some tests build a node called It from JSON, where a listener runs the
 * renderer when the storage changes; others bind a renderer in code and call Do themselves. Much
 * of what is checked is restraint: a renderer must not write a value again that it has already
 * delivered, touch a material that others share, or show a result that a later request has
 * overtaken. For that the tests move or change the target behind the renderer's back and see
 * whether it is left alone.
 */
#include "binding/common.h"
#include "binding/renderer/activation.h"
#include "display/animation/animator.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/ui/graphics/image.h"
#include "display/ui/ui_text.h"
#include "engine/scene/scene.h"
#include "forms/ui_extension/scroll_view_base.h"
#include "support/base/heard_events.h"
#include "support/binding/screen_test.h"

namespace binding {
namespace {

using testing::ElementsAre;

// Both notifications feed one counter, so a move counts the same whether it is told as a plain or
// as a rectangle transform.
class MoveCounter : public Component {
  REFLECTED(MoveCounter);

  void OnTransformChanged() override { ++moves; }
  void OnRectTransformChanged() override { ++moves; }

 public:
  int moves = 0;
};
DESCRIBE(MoveCounter, "Tests");

class ValueRenderers : public ScreenTest {
 protected:
  /// An object "It" with a storage, these components, and a listener for the first renderer among them.
  void ShowIt(const std::string& storage, const std::string& components, const std::string& children = "") {
    // The storage is written with an empty body and has a comma after it, as do the components, so
    // components must hold at least one entry. The children may be left empty.
    Show(R"("It": {"components": {")" + storage + R"(": {}, )" + components +
         R"(, "RTEventListener": {"dataRenderer": "."}}, "children": {)" + children + "}}");
  }
  // Clears and refills the storage without a step in between, then gives the rows and their texts
  // time to catch up.
  void StoreNumbers(const std::vector<int64_t>& numbers) {
    Part<DPStorageForList>("It").Clear();
    for (int64_t number : numbers) Part<DPStorageForList>("It").Add(Int64::New(number));
    Step(2);
    Settle();
  }
  // Joins the texts in the order found, so "123" proves both which rows show and how they are
  // sorted. Hidden rows must not count: after {9} the result is "9" although three rows exist.
  std::string Labels() const {
    std::string labels;
    for (Ptr<UIText> label : screen->FindAllInChildren<UIText>()) labels += label->Text();
    return labels;
  }

  // The row looks up its list by the absolute path /It, so it works only on a screen whose list
  // node has that name.
  const std::string kRow = R"({"components": {"UIText": {}, "DPListElementForInt64": {"dataProvider": "/It"},
      "DRText": {"dataProvider": ".", "targetText": "."}, "RTEventListener": {"dataRenderer": "."}}})";
};

TEST_F(ValueRenderers, AListShowsItsElementsInOrderOnRowsThatItKeeps) {
  ShowIt("DPStorageForList", R"("DRList": {"dataProvider": ".", "root": ".", "element": "Row"})", R"("Row": )" + kRow);
  const Ptr<SceneObject> element = Node("It/Row");
  // The first list is as long as any later one, so the child count stays at 4: the template and
  // three rows. The lists {9} and {} only hide rows, and {4, 5, 6} uses the same ones again.
  const std::pair<std::vector<int64_t>, const char*> steps[] = {
      {{1, 2, 3}, "123"}, {{9}, "9"}, {{}, ""}, {{4, 5, 6}, "456"}};
  for (const auto& [numbers, expected] : steps) {
    StoreNumbers(numbers);
    EXPECT_EQ(Labels(), expected);
    EXPECT_EQ(Node("It")->ChildCount(), 4);
    EXPECT_TRUE(Same(Node("It")->Children().front(), element) && !element->ActiveSelf()) << "the template stays first";
  }
  // Switching the renderer off takes its rows out of sight, not just out of its care.
  Part<DataRenderer>("It").SetEnabled(false);
  EXPECT_EQ(Labels(), "");
}

TEST_F(ValueRenderers, AListWithoutItsRootOrItsElementShowsNothing) {
  // Each round supplies one of the two fields and leaves out the other. With half of its setup the
  // renderer must make no rows and must not hide the template either.
  for (const char* field : {R"("root": ".")", R"("element": "Row")"}) {
    SCOPED_TRACE(field);
    ShowIt("DPStorageForList", std::string(R"("DRList": {"dataProvider": ".", )") + field + "}", R"("Row": )" + kRow);
    StoreNumbers({1, 2});
    EXPECT_EQ(Node("It")->ChildCount(), 1);
    EXPECT_TRUE(Node("It/Row")->ActiveSelf());
    // Both rounds call their node It, so the first has to be gone before the second is looked up.
    DestroyNow(Node("It"));
  }
}

TEST_F(ValueRenderers, AFixedSetOfChildrenShowsWhatItHasRoomFor) {
  ShowIt("DPStorageForList", R"("DRSceneObjectChildrenEnableByList": {"dataProvider": "."})",
         R"("A": )" + kRow + R"(, "B": )" + kRow);
  // One element fills A and hides B. Three elements fill both, and the last is left out because no
  // child is made for it.
  StoreNumbers({7});
  EXPECT_EQ(Labels(), "7");
  StoreNumbers({1, 2, 3});
  EXPECT_EQ(Labels(), "12");
}

TEST_F(ValueRenderers, AFixedSetOfChildrenIsHiddenUntilItsListIsKnownUnlessToldNotTo) {
  for (const auto& [fields, shown] :
       {std::pair{R"("dataProvider": ".")", false}, {R"("dataProvider": ".", "hideOnDefault": false)", true}}) {
    SCOPED_TRACE(fields);
    // There is no listener on this node and the test does not call Do, so what shows is the state
    // that the renderer sets up by itself.
    Show(R"("It": {"components": {"DPStorageForList": {}, "DRSceneObjectChildrenEnableByList": {)" +
         std::string(fields) + R"(}}, "children": {"A": {}, "B": {}}})");
    EXPECT_EQ(Node("It/A")->ActiveSelf(), shown);
    EXPECT_EQ(Node("It/B")->ActiveSelf(), shown);
  }
}

// Told to show its list as soon as it is made, before its first frame, it keeps what it showed.
TEST_F(ValueRenderers, AFixedSetOfChildrenShownBeforeItsFirstFrameStaysShown) {
  Show(R"("It": {"components": {"DPStorageForList": {}}, "children": {"A": {}, "B": {}, "C": {}}})");
  for (int64_t number : {1, 2}) Part<DPStorageForList>("It").Add(Int64::New(number));
  Ptr<DataProvider> list = Node("It")->FindComponent<DPStorageForList>();
  // Do runs before a frame has passed. The hiding that belongs to the start must not undo it: 1
  // and 2 keep A and B shown, and C has no element.
  AddBound<DataRenderer>("DRSceneObjectChildrenEnableByList", {{"dataProvider", list}}, Node("It"))->Do();
  Settle();
  EXPECT_TRUE(Node("It/A")->ActiveSelf() && Node("It/B")->ActiveSelf());
  EXPECT_FALSE(Node("It/C")->ActiveSelf());
}

TEST_F(ValueRenderers, AScrollViewGetsTheListFromItsFirstElement) {
  ShowIt("DPStorageForList", R"("RectTransform": {"sizeDelta": [100, 400]},
      "UI.ScrollRect": {"content": "Content", "horizontal": false}, "ScrollView": {"m_Item": "Content/Row"},
      "DRScrollView": {"dataProvider": ".", "targetScrollView": "."})",
         R"("Content": {"components": {"RectTransform": {}}, "children": {"Row": )" + kRow + "}}");
  // Item 0 has to show 5, so the view counts its items from the list's first element.
  StoreNumbers({5, 6});
  EXPECT_EQ(Part<ScrollViewBase>("It").ItemCount(), 2);
  EXPECT_EQ(Part<ScrollViewBase>("It").GetItem(0)->FindComponent<UIText>()->Text(), "5");
}

TEST_F(ValueRenderers, AButtonThatIsNotInteractableTakesNoClicks) {
  // A worker slower than a frame's wait for it, as on a loaded machine: each binding initialises in a frame of its
  // own, the click's after the renderer's.
  std::atomic<bool> slow = true;
  // Holds up only the work with this tag, and only until slow is cleared, so the later steps are
  // not delayed.
  Hear(ThreadManager::Instance()->WorkDoOverEvent, [&](std::string_view tag) {
    if (slow && tag == "DataConsumer.AsyncInitialize") std::this_thread::sleep_for(kWorkerTurn * 2);
  });
  ShowIt("DPStorageForBool", R"("DRButtonInteractable": {"dataProvider": ".", "targetSceneObject": "."})",
         R"("Button": {"components": {"Image": {}, "DPStorageForBool": {},
            "DCStoreStateByClick": {"targetDataProvider": "."}}})");
  // Both bindings were to be initialised slowly while the screen was built; from here on the
  // worker runs at its own pace.
  slow = false;
  // False comes first because a click that goes through leaves true in the button's storage. In
  // the other order that leftover true would look like a click taken by a button that should
  // refuse it.
  for (bool interactable : {false, true}) {
    Store("It", interactable);
    Settle();
    ClickAt(ScreenCenterOf(Node("It/Button")));
    EXPECT_EQ(Stored<Boolean>("It/Button"), interactable);
  }
}

TEST_F(ValueRenderers, AnObjectHiddenByDefaultNeverShowsBeforeItsFlag) {
  std::vector<bool> told;
  // Hears each change of visibility that the renderer asks for, so that a brief flash between two
  // checks would be recorded too.
  DRSceneObjectActive::DoActive = [&](Ptr<SceneObject>, bool active) { told.push_back(active); };
  for (const std::string type : {"DRSceneObjectActive", "DRSceneObjectActiveAsync"}) {
    const Ptr<Image> badge = AddImage(AddCanvas(), "Badge");
    const Ref<Boolean> flag = Boolean::New(true);
    const auto renderer = AddBound<DataRenderer>(
        type, {{"dataProvider", Given(flag)}, {"engineObject", badge->Owner()}, {"hideOnDefault", true}});
    // The flag is true from the start, but the renderer has not been run, so the badge must stay
    // hidden both before and after the first frame.
    EXPECT_FALSE(badge->IsShown());
    Step();
    EXPECT_FALSE(badge->IsShown());
    renderer->Do();
    Settle();
    EXPECT_TRUE(badge->IsShown());
    // Exactly one hide and one show are expected. The exchange empties the list at the same time,
    // ready for what follows.
    EXPECT_THAT(std::exchange(told, {}), ElementsAre(false, true));
    // The same Boolean object is changed in place, so the renderer has to read the value again and
    // cannot go by the object being a different one.
    flag->SetValue(false);
    renderer->Do();
    Settle();
    EXPECT_FALSE(badge->IsShown()) << type << ": and it hides again with its flag";
    // Hiding the badge may have added an entry, which would spoil the exact list expected of the
    // next type.
    told.clear();
  }
}

TEST_F(ValueRenderers, AFlagThatLosesItsValueHidesOnlyAnObjectHiddenByDefault) {
  for (const bool hideOnDefault : {false, true}) {
    const Ptr<Image> badge = AddImage(AddCanvas(), "Badge");
    const Ptr<GivenProvider> flag = Given(Boolean::New(true));
    const auto renderer = AddBound<DataRenderer>(
        "DRSceneObjectActive",
        {{"dataProvider", flag}, {"engineObject", badge->Owner()}, {"hideOnDefault", hideOnDefault}});
    Step();
    renderer->Do();
    Settle();
    ASSERT_TRUE(badge->IsShown());
    // The value is taken away, which is not the same as a false flag. No Do follows, so the loss
    // has to reach the renderer through the provider.
    flag->Give(nullptr);
    Settle();
    // With hideOnDefault the badge goes back to hidden; without it the last known state, shown,
    // remains.
    EXPECT_EQ(badge->IsShown(), !hideOnDefault) << hideOnDefault;
  }
}

TEST_F(ValueRenderers, AnImageShowsOnlyTheSpriteThatWasAskedForLast) {
  for (int size : {8, 16, 24}) {
    // Each picture is as large as its name says, so the size of the image tells which sprite it
    // took: s16 gives 16 by 16.
    content.Write(Format("s{0}.svg", size),
                  Format(R"(<svg width="{0}" height="{0}"><rect width="4" height="4"/></svg>)", size));
  }
  for (const bool async : {true, false}) {
    SCOPED_TRACE(async);
    // By default the sprite is loaded at once.
    ShowIt("DPStorageForString",
           std::string(R"("Image": {}, "DRImageSprite": {"dataProvider": ".", "targetImage": ".",)") +
               R"( "nativeSize": true)" + (async ? R"(, "asyncLoad": true})" : "}"));
    const Image& image = Part<Image>("It");
    EXPECT_FALSE(image.Enabled());
    Store("It", "s16");
    // Only the round with asyncLoad waits. In the other the sprite has to be there as soon as the
    // name is stored.
    if (async) Settle();
    EXPECT_TRUE(image.Enabled());
    EXPECT_EQ(image.GetRectTransform()->Size(), (Vec2{16, 16}));

    Store("It", "s24");
    // The empty name follows without a Settle, so in the async round s24 may still be loading.
    // When it comes in it must not appear over the later request.
    Store("It", "");
    Settle();
    EXPECT_FALSE(image.Enabled() || image.GetSprite());
    DestroyNow(Node("It"));
  }
  // Without being told to, an image keeps the size that its layout gave it.
  ShowIt("DPStorageForString", R"("Image": {}, "DRImageSprite": {"dataProvider": ".", "targetImage": "."})");
  const Vec2 laidOut = Part<Image>("It").GetRectTransform()->Size();
  // Guards the last check: if the layout had already given 16 by 16, an unwanted native size could
  // not be noticed.
  ASSERT_NE(laidOut, (Vec2{16, 16}));
  Store("It", "s16");
  EXPECT_EQ(Part<Image>("It").GetRectTransform()->Size(), laidOut);
}

// Until its provider has a value, an image that may stand empty shows the sprite that it was authored with.
TEST_F(ValueRenderers, AnImageAllowedToStandEmptyKeepsItsOwnSpriteWhileItsProviderHasNone) {
  content.Write("s8.svg", R"(<svg width="8" height="8"><rect width="4" height="4"/></svg>)");
  // DPReference is given nothing to refer to, so the provider has no value. With hideOnNull false
  // the image must be neither switched off nor stripped of its sprite.
  Show(R"("It": {"components": {"DPReference": {}, "Image": {"sprite": "s8.svg"}, "DRImageSprite": {"dataProvider": ".",
      "targetImage": ".", "hideOnNull": false}, "RTEventListener": {"dataRenderer": "."}}})");
  const Image& image = Part<Image>("It");
  EXPECT_TRUE(image.Enabled());
  EXPECT_TRUE(image.GetSprite());
}

TEST_F(ValueRenderers, ColoursLeaveSharedMaterialsAlone) {
  const Rgba red{1, 0, 0, 1};
  // The sprite's object is inactive and still has to be coloured, so the renderer's search must
  // include hidden children.
  ShowIt(
      "DPStorageForColor", R"("DRRendererColorForSceneObject": {"dataProvider": ".", "engineObject": "."})",
      R"("Mesh": {"components": {"MeshRenderer": {}}}, "Sprite": {"active": false, "components": {"SpriteRenderer": {}}})");
  Store("It", red);
  // The mesh gets the colour through its own properties and the sprite through its material. The
  // default material must stay white, since whatever else draws with it would change colour too.
  EXPECT_EQ(Part<Renderer>("It/Mesh").Properties().GetColor("_Color"), red);
  EXPECT_EQ(Part<Renderer>("It/Sprite").SharedMaterial()->Color(), red);
  EXPECT_EQ(Material::Default()->Color(), Rgba::White());
}

TEST_F(ValueRenderers, AFadeEndsOnItsTargetAndThenLetsGo) {
  Show(R"("It": {"components": {"Image": {}, "DRGraphicColorFading": {"targetGraphic": "."}}})");
  Image& image = Part<Image>("It");
  Part<DataRenderer>("It").Do();
  // Half a second brings the alpha from 1 to about 0.5, with a tolerance for where the frames
  // fall. The next 0.6 seconds pass the end, where it has to be exactly 0.
  StepSeconds(0.5);
  EXPECT_NEAR(image.Color().a, 0.5, 0.03);
  StepSeconds(0.6);
  EXPECT_EQ(image.Color().a, 0);
  // The fade is over, so a colour set by someone else has to survive the next frame.
  image.SetColor(Rgba::White());
  Step();
  EXPECT_EQ(image.Color().a, 1);
}

TEST_F(ValueRenderers, AnAnimatorGetsItsParameterOnceItRunsInTheCurrentScene) {
  content.Write("hen.controller",
                R"({"parameters": {"Speed": "Float"}, "layers": {"Base": {"states": {"Idle": {}}}}})");
  content.Write("yard.scene", R"({"objects": {"It": {"components": {"DPDefaultForDouble": {"value": 1000.1},
      "DRAnimatorParameter": {"dataProvider": ".", "animator": "Hen", "parameterName": "Speed"}},
    "children": {"Hen": {"active": false, "components": {"Animator": {"controller": "hen"}}}}}}})");
  // Loading the yard as a cached scene keeps it from becoming current, which is the state that the
  // first half of the test needs.
  AssetManager::Instance()->SetCacheScene("yard");
  AssetManager::Instance()->LoadScene("yard");
  Settle();
  screen = Scene::Find<DataRenderer>()->Owner();
  // Run while the animator is inactive, so the value cannot be delivered yet and the renderer has
  // to keep trying over the coming frames.
  Part<DataRenderer>(".").Do();
  Step(3);
  Node("Hen")->SetActive(true);
  Step(3);
  // The animator is active by now, but its scene is not the current one, so the parameter still
  // has its initial 0.
  EXPECT_EQ(Part<Animator>("Hen").GetFloat("Speed"), 0);

  // The animator is switched off before the scene becomes current, so that each condition is met
  // on its own and the delivery is seen to happen only with both.
  Node("Hen")->SetActive(false);
  AssetManager::Instance()->SetCurrentScene(screen->GetScene()->Path());
  Step(3);
  Node("Hen")->SetActive(true);
  Step();
  // The provider holds 1000.1 as a double and the parameter is a float, so the narrowed value is
  // expected; the two are not equal as doubles.
  EXPECT_EQ(Part<Animator>("Hen").GetFloat("Speed"), 1000.1f);
  // A value set by hand shows whether the renderer is still writing: if it were, 1000.1 would be
  // back after these steps.
  Part<Animator>("Hen").SetFloat("Speed", 2);
  Step(2);
  EXPECT_EQ(Part<Animator>("Hen").GetFloat("Speed"), 2) << "it has stopped trying";
}

TEST_F(ValueRenderers, AWholeNumberReachesAnIntegerParameterWithinItsRange) {
  content.Write("counter.controller",
                R"({"parameters": {"Count": "Int"}, "layers": {"Base": {"states": {"Idle": {}}}}})");
  ShowIt("DPStorageForInt64",
         R"("DRAnimatorParameter": {"dataProvider": ".", "animator": "Hen", "parameterName": "Count"})",
         R"("Hen": {"components": {"Animator": {"controller": "counter"}}})");
  // Values out of range stop at the nearest limit. Merely cutting 2 to the power of 40 down to its
  // low 32 bits would give 0, so the large cases tell clamping from truncation.
  const std::pair<int64_t, int32_t> cases[] = {{7, 7}, {int64_t{1} << 40, INT32_MAX}, {-(int64_t{1} << 40), INT32_MIN}};
  for (const auto& [stored, shown] : cases) {
    Store("It", stored);
    Step(2);
    EXPECT_EQ(Part<Animator>("It/Hen").GetInt("Count"), shown) << stored;
  }
  Part<Animator>("It/Hen").SetInt("Count", 2);
  Step(2);
  EXPECT_EQ(Part<Animator>("It/Hen").GetInt("Count"), 2) << "it has stopped trying";
}

TEST_F(ValueRenderers, AFlagReachesABoolParameterOnce) {
  content.Write("gate.controller", R"({"parameters": {"Open": "Bool"}, "layers": {"Base": {"states": {"Idle": {}}}}})");
  ShowIt("DPStorageForBool",
         R"("DRAnimatorParameter": {"dataProvider": ".", "animator": "Hen", "parameterName": "Open"})",
         R"("Hen": {"components": {"Animator": {"controller": "gate"}}})");
  // The third value repeats the first, so a flag that returns to an earlier state has to be
  // delivered again.
  for (const bool flag : {true, false, true}) {
    Store("It", flag);
    Step(2);
    EXPECT_EQ(Part<Animator>("It/Hen").GetBool("Open"), flag);
  }
  // The storage still holds true, so false survives only if the renderer writes nothing without a
  // new value.
  Part<Animator>("It/Hen").SetBool("Open", false);
  Step(2);
  EXPECT_FALSE(Part<Animator>("It/Hen").GetBool("Open")) << "it has stopped trying";
}

// Each case starts from the same target: local position {1, 5, 7} and scale {2, 3, 1}, under a
// parent at x = 10. Where an expected vector repeats one of these parts, the renderer must have
// left it alone.
TEST_F(ValueRenderers, EachTransformRendererWritesItsOwnProperty) {
  using Read = std::function<Vec3(RectTransform&)>;
  const Read world = &RectTransform::Position, local = &RectTransform::LocalPosition,
             scale = &RectTransform::LocalScale;
  const Read size = [](RectTransform& rect) { return ToVec3(rect.SizeDelta()); };
  // DRTransformPosition writes a world position, so x = 3 under the parent at 10 reads as 3 - 10 =
  // -7 locally. The two direction cases take only the sign and keep the size: {-1, 0.5} turns the
  // scale {2, 3, 1} into {-2, 3, 1}. A direction of 0 counts as negative, so {0, 1, -1} gives {-2,
  // 3, -1}. A Vector2 leaves z of that scale as it was, while the plain position and scale
  // renderers set z to 0.
  const std::tuple<const char*, Ref<Object>, Read, Vec3> cases[] = {
      {"DRTransformPosition", Vector2::New({3, 4}), local, {-7, 4, 0}},
      {"DRTransformPositionForX", Int64::New(3), world, {3, 5, 7}},
      {"DRTransformLocalPositionForZ", Double::New(0.5), local, {1, 5, 0.5}},
      {"DRTransformLocalPositionForVectorInt", Vector2Int::New({2, 3}), local, {64, 96, 0}},
      {"DRTransformLocalScale", Vector2::New({4, 5}), scale, {4, 5, 0}},
      {"DRTransformLocalScaleByDirection", Vector2::New({-1, 0.5}), scale, {-2, 3, 1}},
      {"DRTransformLocalScaleByDirection", Vector3::New({0, 1, -1}), scale, {-2, 3, -1}},
      {"DRTransformRotation", Vector3::New({0, 0, 90}), &RectTransform::LocalAngles, {0, 0, 90}},
      {"DRRectTransformAnchoredPosition", Vector3::New({8, 9, 2}), local, {8, 9, 2}},
      {"DRRectTransformAnchoredPositionForY", Int64::New(-1), local, {1, -1, 7}},
      {"DRRectTransformHeight", Int64::New(20), size, {100, 20, 0}},
  };
  for (const auto& [type, value, read, expected] : cases) {
    const Ptr<SceneObject> parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    const Ptr<RectTransform> target = AddRect(parent, "Target");
    target->SetLocalPosition({1, 5, 7});
    target->SetLocalScale({2, 3, 1});
    const auto renderer = AddBound<DataRenderer>(type, {{"dataProvider", Given(value)}, {"targetTransform", target}});
    // Set only on types that have such a field. For DRTransformLocalPositionForVectorInt it turns
    // {2, 3} into {2 * 32, 3 * 32} = {64, 96}.
    if (renderer->GetTypeInfo().FindField("scale")) SetField(*renderer, "scale", Vec3{32, 32, 1});
    renderer->Do();
    EXPECT_EQ(read(*target), expected) << type;
  }
}

TEST_F(ValueRenderers, AnAxisFollowsEachNewValueButNotAChangeTooSmallToSee) {
  const Ptr<RectTransform> target = AddRect(SceneObject::Create("Parent"), "Target");
  const Ptr<GivenProvider> source = Given(Double::New(3));
  const auto renderer =
      AddBound<DataRenderer>("DRTransformLocalPositionForZ", {{"dataProvider", source}, {"targetTransform", target}});
  // Before each, something else moves the target to z = 9. A change of the least step itself is seen.
  constexpr double kStep = 1e-5f;
  // Each value is compared with the one written before it. From -2.5 to -2.5 + 1e-7 is less than
  // the step, so z stays at the 9 it was moved to. The step itself comes right after 0, so the
  // difference is exactly 1e-5f with no rounding, and it counts as a change.
  for (const auto& [value, z] : {std::pair{3.0, 3.0f},
                                 {-2.5, -2.5f},
                                 {-2.5 + 1e-7, 9.0f},
                                 {4.0, 4.0f},
                                 {0.0, 0.0f},
                                 {kStep, static_cast<float>(kStep)}}) {
    source->Give(Double::New(value));
    target->SetLocalPosition({1, 2, 9});
    renderer->Do();
    EXPECT_EQ(target->LocalPosition(), (Vec3{1, 2, z})) << value;
  }
}

// A layout may place a rectangle after its renderer: the same value again leaves it where the layout put it.
TEST_F(ValueRenderers, ARectanglesPositionIsNotWrittenAgainAfterItWasMoved) {
  const Ptr<RectTransform> target = AddRect(SceneObject::Create("Parent"), "Target");
  const auto renderer = AddBound<DataRenderer>(
      "DRRectTransformAnchoredPosition", {{"dataProvider", Given(Vector2::New({8, 9}))}, {"targetTransform", target}});
  renderer->Do();
  // Plays the part of the layout. The second Do brings the same 8, 9 and so must not pull the
  // rectangle back.
  target->SetLocalPosition({30, 40, 0});
  renderer->Do();
  EXPECT_EQ(target->LocalPosition(), (Vec3{30, 40, 0}));
  // This renderer has no initializeOnEnable, so it still remembers the value it wrote after being
  // switched off and on.
  renderer->SetEnabled(false);
  renderer->SetEnabled(true);
  renderer->Do();
  EXPECT_EQ(target->LocalPosition(), (Vec3{30, 40, 0})) << "only a renderer told to starts afresh on enabling";
}

TEST_F(ValueRenderers, APositionIsWrittenAgainOnlyIfItChangedOrTheTargetDrifted) {
  ShowIt("DPStorageForVector3",
         R"("DRTransformLocalPosition": {"dataProvider": ".", "targetTransform": ".", "initializeOnEnable": true})",
         R"("Child": {"components": {"MoveCounter": {}}})");
  const int& moves = Part<MoveCounter>("It/Child").moves;
  // The stored vector starts at zero and so does the node, so even the first run has nothing to
  // write.
  EXPECT_EQ(moves, 0) << "it was there already";
  Store("It", Vec3{1, 2, 0});
  DataRenderer& renderer = Part<DataRenderer>("It");
  // With listening closed only the explicit calls to Do run the renderer, so the counts below are
  // exact.
  renderer.CloseEventListen();

  // The first count is the write of the stored value. A push to x = 1.004 is off by 0.004, too
  // little to correct, and z = 9 is not taken into account. At x = 1.01 the target is off by 0.01
  // and is written back, which makes 2.
  for (const auto& [pushedTo, expected] : {std::pair{Vec3{1.004, 2, 9}, 1}, {Vec3{1.01, 2, 0}, 2}}) {
    Node("It")->GetTransform()->SetLocalPosition(pushedTo);
    renderer.Do();
    EXPECT_EQ(moves, expected);
  }
  // Neither the value nor the target has changed, but initializeOnEnable makes the renderer forget
  // what it wrote, so it writes a third time.
  renderer.SetEnabled(false);
  renderer.SetEnabled(true);
  renderer.Do();
  EXPECT_EQ(moves, 3);
}

// A target moved by other means gets the value back once it is off by the drift distance or more, in its plane.
TEST_F(ValueRenderers, ADriftOfTheWholeDistanceIsWrittenBack) {
  ShowIt("DPStorageForVector3", R"("DRTransformLocalPosition": {"dataProvider": ".", "targetTransform": "."})");
  Store("It", Vec3{0, 2, 0});
  DataRenderer& renderer = Part<DataRenderer>("It");
  renderer.CloseEventListen();
  // The limit itself counts as drift: 0.004 is left alone together with its z of 9, while 0.005
  // goes back to 0. The stored x is 0 so that the distance is exactly 0.005f, with no rounding
  // from a subtraction.
  const std::pair<Vec3, Vec3> cases[] = {{Vec3{0.004f, 2, 9}, Vec3{0.004f, 2, 9}}, {Vec3{0.005f, 2, 0}, Vec3{0, 2, 0}}};
  for (const auto& [movedTo, expected] : cases) {
    Node("It")->GetTransform()->SetLocalPosition(movedTo);
    renderer.Do();
    EXPECT_EQ(Node("It")->GetTransform()->LocalPosition(), expected) << movedTo.x;
  }
}

}  // namespace
}  // namespace binding
