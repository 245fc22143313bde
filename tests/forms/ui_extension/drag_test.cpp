#include "forms/ui_extension/drag.h"
#include "forms/common.h"

#include "base/system/clock.h"
#include "display/ui/ui_update.h"
#include "forms/touch/touch_util.h"
#include "support/base/clean_slate.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

using testing::ElementsAre;

std::vector<std::string> s_DragNotes;
ON_EACH_TEST(DragNotes) { s_DragNotes.clear(); }

/// Offers its object's name, and notes what it is told.
class DragWitness : public Component,
                    public Drag::IDragParamProvider,
                    public Drag::IDragParamAcceptor,
                    public Drag::IDragBeginHandler,
                    public Drag::IDragSuccessHandler {
  REFLECTED(DragWitness);

  void Note(const std::string& what) { s_DragNotes.push_back(Owner()->Name() + " " + what); }
  Any GetDragParam() override { return Owner()->Name(); }
  void SetDragParam(const Any& value) override { Note("gets " + value.ToString()); }
  void Begin(Ptr<SceneObject> obj) override { Note("begins"); }
  void Handle(Ptr<SceneObject> obj) override { Note("handles " + obj->Name()); }
};
DESCRIBE(DragWitness, "Tests");

class Drags : public FormTest {
 protected:
  Drags() {
    StartForms();
    content.Write("ghost.template", R"({"components": {"Image": {}, "DragWitness": {}}})");
    drag->SetTemplate("ghost");
    drag->targetTransform = pot;
    drag->EndDragHandler.Add([] { s_DragNotes.push_back("end"); });
  }

  Ptr<SceneObject> AddWitness(std::string name, Vec2 position) {
    return AddImage(root, std::move(name), position)->Owner()->AddComponent<DragWitness>()->Owner();
  }
  Ptr<SceneObject> Ghost() const { return root->FindChild("ghost"); }
  void Hold() {
    PressAt(ScreenCenterOf(drag));
    StepSeconds(0.25);
  }
  static std::vector<std::string> Notes() { return std::exchange(s_DragNotes, {}); }

  const Weak<Image> list = AddImage(root, "List", {-300, 0}, {200, 600});
  const Weak<RectTransform> pot = RectTransform::Of(AddWitness("Pot", {300, 0}));
  const Weak<DragForTemplate> drag = AddWitness("Seed", {-300, 0})->AddComponent<DragForTemplate>();
};

TEST_F(Drags, AHeldPressCarriesACopyToTheTarget) {
  drag->scale = {2, 3};
  drag->offset = {0, 40};
  Hold();
  EXPECT_THAT(Notes(), ElementsAre("Seed begins", "ghost gets Seed", "Seed gets ghost"));

  MoveTo(ScreenCenterOf(pot));
  EXPECT_EQ(ScreenCenterOf(Ghost()), ScreenCenterOf(pot) + drag->offset);
  EXPECT_EQ(Ghost()->GetTransform()->LocalScale(), (Vec3{2, 3, 1}));
  EXPECT_TRUE(Ghost()->IsActive());
  EXPECT_TRUE(IsReachable(pot)) << "the copy must not cover what is under the finger";

  ReleaseAt(ScreenCenterOf(pot));
  EXPECT_THAT(Notes(), ElementsAre("end", "ghost gets Seed", "Pot gets Seed", "Seed gets ghost", "Pot handles Seed",
                                   "ghost handles Seed"));
  EXPECT_FALSE(Ghost());
}

TEST_F(Drags, ATemplateNamedInTheFileIsCarriedByItsCentre) {
  content.Write("corner.template", R"({"components": {"RectTransform": {"pivot": [0, 0]}, "Image": {}}})");
  content.Write("sapling.template", R"({"components": {"Image": {}, "DragForTemplate": {"m_Template": "corner"}}})");
  const Ptr<SceneObject> sapling = AssetManager::InstantiateAsset("sapling", root);
  PressAt(ScreenCenterOf(sapling));
  StepSeconds(0.25);
  MoveTo(ScreenCenterOf(pot));
  const Ptr<SceneObject> copy = root->FindChild("corner");
  ASSERT_TRUE(copy);
  EXPECT_EQ(ScreenCenterOf(copy), ScreenCenterOf(pot));
  ReleaseAt(ScreenCenterOf(pot));
}

TEST_F(Drags, AQuickSwipeGoesToWhatLiesBeneath) {
  TouchUtil::OnBeginDrag(list, [] { return s_DragNotes.push_back("list begins"), false; });
  TouchUtil::OnEndDrag(list, [] { return s_DragNotes.push_back("list ends"), false; });
  int moves = 0;
  TouchUtil::OnDrag(list, [&] { return ++moves, false; });
  DragBy(drag, {0, 400}, 20);
  EXPECT_THAT(Notes(), ElementsAre("list begins", "list ends"));
  EXPECT_GT(moves, 0) << "and the moves between";

  drag->delay = 0;
  DragBy(drag, {200, 0});
  EXPECT_THAT(Notes(), ElementsAre("Seed begins", "ghost gets Seed", "Seed gets ghost", "end"));
}

// A drag times the press for itself alone: what lies beneath hears the press and its release too.
TEST_F(Drags, APressAndItsReleaseGoOnToWhatLiesBeneath) {
  TouchUtil::OnDown(list, [] { return s_DragNotes.push_back("list down"), false; });
  TouchUtil::OnUp(list, [] { return s_DragNotes.push_back("list up"), false; });
  ClickAt(ScreenCenterOf(drag));
  EXPECT_THAT(Notes(), ElementsAre("list down", "list up"));
}

// Before the forms have measured the screen, the copy follows the pointer by the screen's own size.
TEST_F(Drags, ACopyFollowsThePointerBeforeTheScreenIsMeasured) {
  FormManager::ScreenResolution = {};
  Hold();
  MoveTo(ScreenCenterOf(pot));
  EXPECT_EQ(ScreenCenterOf(Ghost()), ScreenCenterOf(pot));
  ReleaseAt(ScreenCenterOf(pot));
}

TEST_F(Drags, AMoveInTheFrameThatEndsTheDelayStartsTheDrag) {
  // The press's frame is the first of the hold; the move comes in the frame that reaches the delay, before that
  // frame's update could start the drag by itself.
  const int frames = static_cast<int>(drag->delay / (kTestFrameSeconds * 1000));
  PressAt(ScreenCenterOf(drag));
  StepFrames(frames - 1);
  MoveTo(ScreenCenterOf(pot));
  ReleaseAt(ScreenCenterOf(pot));
  EXPECT_THAT(Notes(), testing::Contains("Pot handles Seed"));
}

TEST_F(Drags, TheFirstTargetUnderThePointerTakesTheDrop) {
  const auto many = AddImage(root, "Many", {0, 200})->Owner()->AddComponent<DragMultipleAcceptorForSceneObject>();
  many->SetSceneObject(many->Owner());
  many->delay = 0;
  many->targetTransforms = {nullptr, pot, RectTransform::Of(AddWitness("Bed", {350, 0}))};
  for (const float x : {249.f, 250.f, 349.f, 350.f, 400.f}) DragBetween(ScreenCenterOf(many), {640 + x, 360});
  EXPECT_THAT(Notes(), ElementsAre("Pot handles Many", "Pot handles Many", "Bed handles Many"));
}

// A disabled drag tells of its end while the copy is still there (so does a destroyed one, which is disabled first);
// a new press removes the copy first.
TEST_F(Drags, AnInterruptedDragEndsOnceWithoutSuccess) {
  const auto other = AddImage(root, "Other", {0, 200})->Owner()->AddComponent<DragForTemplate>();
  drag->EndDragHandler.Add([this] { s_DragNotes.push_back(Ghost() ? "with the copy" : "without it"); });
  const std::tuple<const char*, std::function<void()>, const char*> interruptions[] = {
      {"disabled", [&] { drag->SetEnabled(false); }, "with the copy"},
      {"another is pressed", [&] { ClickAt(ScreenCenterOf(other), 2); }, "without it"},
      {"destroyed", [&] { DestroyNow(drag->Owner()); }, "with the copy"},
  };
  for (const auto& [name, interrupt, copy] : interruptions) {
    drag->SetEnabled(true);
    Hold();
    MoveTo(ScreenCenterOf(pot));
    Notes();
    interrupt();
    EXPECT_FALSE(Ghost()) << name;
    ReleaseAt(ScreenCenterOf(pot));
    EXPECT_THAT(Notes(), ElementsAre("end", copy)) << name;
  }
}

TEST_F(Drags, ADragWhoseReleaseIsLostEndsWhenNoFingerIsLeft) {
  Hold();
  TouchUtil::SetAllEventDisable(drag, true);
  ReleaseAt({0, 0});
  Step();
  EXPECT_EQ(Notes().back(), "end");
  EXPECT_FALSE(Ghost());
}

TEST_F(Drags, APressWhoseReleaseIsLostStartsNothingLater) {
  const std::function<void(bool)> switches[] = {[&](bool on) { drag->Owner()->SetActive(on); },
                                                [&](bool on) { TouchUtil::SetAllEventDisable(drag, !on); }};
  for (const auto& turn : switches) {
    PressAt(ScreenCenterOf(drag));
    turn(false);
    ReleaseAt(ScreenCenterOf(drag));
    StepSeconds(0.25);
    turn(true);
    StepSeconds(0.25);
    EXPECT_THAT(Notes(), ElementsAre());
  }
}

TEST_F(Drags, AGroupInTheWorldMovesAsOneWithoutJumping) {
  content.Write("yard.template", R"({"children": {
    "Eye": {"tag": "MainCamera", "components": {"Camera": {"orthographicSize": 3.6}, "PhysicsRaycaster": {}}},
    "Table": {"position": [0, -2], "components": {"BoxCollider": {}, "DragSelf": {}, "DragWitness": {}}},
    "Chair": {"position": [1, -2], "components": {"DragSelf": {}, "DragWitness": {}}}}})");
  const Ptr<SceneObject> yard = AssetManager::InstantiateAsset("yard");
  for (Ptr<Drag> member : yard->FindAllInChildren<Drag>()) member->AddToGroup();
  const auto positionOf = [&](const char* name) { return yard->FindChild(name)->GetTransform()->Position(); };

  PressAt({660, 180});
  StepSeconds(0.25);
  MoveTo({710, 280});
  yard->FindChild("Eye")->GetTransform()->SetPosition({1, 0, 0});
  Step();
  ReleaseAt({710, 280});
  EXPECT_EQ(positionOf("Table"), (Vec3{1.5, -1, 0}));
  EXPECT_EQ(positionOf("Chair"), (Vec3{2.5, -1, 0}));
  EXPECT_THAT(Notes(),
              testing::IsSupersetOf({"Table begins", "Chair begins", "Table handles Table", "Chair handles Chair"}));
}

// An object in the world under a UI rectangle leaves it as it is picked up, and comes to the finger: it is held at its
// distance from the finger only from then on.
TEST_F(Drags, AnObjectTakenFromUnderARectangleComesToTheFinger) {
  content.Write("shelf.template", R"({"children": {
    "Eye": {"tag": "MainCamera", "components": {"Camera": {"orthographicSize": 3.6}, "PhysicsRaycaster": {}}},
    "Shelf": {"components": {"RectTransform": {}}, "children": {
      "Jar": {"position": [0, -2], "components": {"BoxCollider": {}, "DragSelf": {}}}}}}})");
  const Ptr<SceneObject> shelf = AssetManager::InstantiateAsset("shelf");
  const Ptr<SceneObject> jar = shelf->FindChild("Shelf")->FindChild("Jar");
  PressAt({660, 180});
  StepSeconds(0.25);
  EXPECT_FALSE(jar->Parent());
  EXPECT_EQ(jar->GetTransform()->Position(), (Vec3{0.2f, -1.8f, 0}));
  MoveTo({710, 280});
  EXPECT_EQ(jar->GetTransform()->Position(), (Vec3{0.7f, -0.8f, 0}));
  ReleaseAt({710, 280});
}

// A member that carries copies has nothing to move with the group until it makes a copy of its own.
TEST_F(Drags, AGroupLeavesAMemberThatCarriesCopiesWhereItIs) {
  const Ptr<SceneObject> card = AddWitness("Card", {0, 200});
  const Ptr<DragSelf> carrier = card->AddComponent<DragSelf>();
  carrier->delay = 0;
  carrier->AddToGroup();
  drag->AddToGroup();
  const Vec2 seedAt = ScreenCenterOf(drag);

  PressAt(ScreenCenterOf(card));
  MoveTo(ScreenCenterOf(card) + Vec2{0, -100});
  EXPECT_EQ(ScreenCenterOf(drag), seedAt);
  ReleaseAt(ScreenCenterOf(card));
  EXPECT_THAT(Notes(),
              testing::AllOf(testing::Contains("Card begins"), testing::Not(testing::Contains("Seed begins"))));
  EXPECT_EQ(ScreenCenterOf(drag), seedAt);
}

// A card carried by itself goes last among its siblings, so that it is drawn over them while it is carried.
TEST_F(Drags, ACardCarriedByItselfIsDrawnOverItsSiblings) {
  const Ptr<SceneObject> card = AddImage(root, "Card", {0, 200})->Owner();
  card->AddComponent<DragSelf>()->delay = 0;
  AddImage(root, "Neighbour", {0, -200});
  PressAt(ScreenCenterOf(card));
  MoveTo(ScreenCenterOf(card) + Vec2{0, 50});
  EXPECT_EQ(card->SiblingIndex(), root->ChildCount() - 1);
  ReleaseAt(ScreenCenterOf(card));
}

// The copy is first drawn in the frame after it is made, once it shows what its parameter makes it show.
TEST_F(Drags, ACopyIsDrawnFromTheFrameAfterItIsMade) {
  std::vector<bool> shown;
  const Subscription watching = UIUpdate::OnBeforeRender.Subscribe([&] {
    if (const Ptr<SceneObject> ghost = Ghost()) shown.push_back(ghost->IsActive());
  });
  Hold();
  MoveTo(ScreenCenterOf(pot));
  ASSERT_GE(shown.size(), 2u);
  EXPECT_FALSE(shown.front());
  EXPECT_TRUE(shown.back());
  ReleaseAt(ScreenCenterOf(pot));
}

// A drag whose copy is gone keeps its moves: what lies beneath does not start to scroll.
TEST_F(Drags, ADragWhoseCopyIsGoneKeepsItsMoves) {
  TouchUtil::OnDrag(list, [] { return s_DragNotes.push_back("list drags"), false; });
  Hold();
  MoveTo(ScreenCenterOf(drag) + Vec2{0, 20});
  DestroyNow(Ghost());
  MoveTo(ScreenCenterOf(drag) + Vec2{0, 40});
  ReleaseAt(ScreenCenterOf(drag) + Vec2{0, 40});
  EXPECT_THAT(Notes(), testing::Not(testing::Contains("list drags")));
}

// Nor does it drop anything where it is let go: there is nothing to drop.
TEST_F(Drags, ADragWhoseCopyIsGoneDropsNothing) {
  Hold();
  MoveTo(ScreenCenterOf(pot));
  DestroyNow(Ghost());
  Notes();
  ReleaseAt(ScreenCenterOf(pot));
  EXPECT_THAT(Notes(), ElementsAre("end"));
}

// Without a delay only a move starts a drag: a still press, however long, is a tap.
TEST_F(Drags, AStillPressOnADragWithoutADelayCarriesNothing) {
  drag->delay = 0;
  PressAt(ScreenCenterOf(drag));
  StepSeconds(0.5);
  EXPECT_FALSE(Ghost());
  ReleaseAt(ScreenCenterOf(drag));
  EXPECT_THAT(Notes(), ElementsAre());
}

// Without a delay a drag starts at once, even when the clock has been set back since the press.
TEST_F(Drags, ADragWithoutADelayIgnoresAClockSetBack) {
  drag->delay = 0;
  PressAt(ScreenCenterOf(drag));
  Clock::SetWallMilliseconds(Clock::WallMilliseconds() - 3'600'000);
  MoveTo(ScreenCenterOf(pot));
  ReleaseAt(ScreenCenterOf(pot));
  Clock::SetWallMilliseconds(Clock::WallMilliseconds() + 3'600'000);
  EXPECT_THAT(Notes(), testing::Contains("Pot handles Seed"));
}

// A handle that carries what its content names, not itself.
TEST_F(Drags, AHandleCarriesTheObjectThatItsContentNames) {
  content.Write("handle.template", R"({"components": {"Image": {}, "DragForSceneObject": {"m_Object": "Crate"}},
    "children": {"Crate": {"components": {"Image": {}}}}})");
  const Ptr<SceneObject> handle = AssetManager::InstantiateAsset("handle", root);
  handle->FindComponent<DragForSceneObject>()->targetTransform = pot;
  PressAt(ScreenCenterOf(handle));
  StepSeconds(0.25);
  MoveTo(ScreenCenterOf(pot));
  const Ptr<SceneObject> copy = root->FindChild("Crate");
  ASSERT_TRUE(copy) << "a copy of the crate follows the finger";
  EXPECT_EQ(ScreenCenterOf(copy), ScreenCenterOf(pot));
  ReleaseAt(ScreenCenterOf(pot));
  EXPECT_THAT(Notes(), testing::Contains("Pot handles handle"));
}

// The drag that may drop on many targets carries what its file names, as the single one does.
TEST_F(Drags, AManyTargetHandleCarriesTheObjectThatItsContentNames) {
  content.Write("many.template",
                R"({"components": {"Image": {}, "DragMultipleAcceptorForSceneObject": {"m_Object": "Crate"}},
    "children": {"Crate": {"components": {"Image": {}}}}})");
  const Ptr<SceneObject> handle = AssetManager::InstantiateAsset("many", root);
  handle->FindComponent<DragMultipleAcceptorForSceneObject>()->targetTransforms = {pot};
  PressAt(ScreenCenterOf(handle));
  StepSeconds(0.25);
  MoveTo(ScreenCenterOf(pot));
  ASSERT_TRUE(root->FindChild("Crate")) << "a copy of the crate follows the finger";
  ReleaseAt(ScreenCenterOf(pot));
  EXPECT_THAT(Notes(), testing::Contains("Pot handles many"));
}

}  // namespace
}  // namespace forms
