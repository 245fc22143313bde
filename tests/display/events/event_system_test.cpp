/*
 * Drives the UI event system with simulated pointers, keys and wheel turns, and checks which
 * objects are told what, in which order. Small listener components write a note such as "button
 * down" into one shared log for each event they receive. A test builds nested or side-by-side
 * images carrying these listeners, feeds input, then takes the log and compares it whole, so an
 * extra, missing or reordered event fails it. Where notes are not enough, a callback on the
 * listener sees the live event record and may keep it, change it or throw.
 */
#include "display/common.h"
#include "display/ui/widgets/button.h"
#include "support/base/clean_slate.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> s_Heard;
ON_EACH_TEST(EventSystemNotes) { s_Heard.clear(); }

// Leaves the log empty, so each expectation covers only what was heard since the last take.
// Calling it without using the result discards the notes of a set-up step.
std::vector<std::string> TakeHeard() { return std::exchange(s_Heard, {}); }

class Ear : public Component {
 public:
  // Runs after the note is written. Hear calls it unconditionally, and most tests leave it unset.
  Callback<void(std::string, PointerEvent&)> onPointer;

 protected:
  void Hear(const std::string& what) const { s_Heard.push_back(Owner()->Name() + ' ' + what); }
  // The note comes first, so an event is on record even if the callback throws or destroys this
  // object.
  void Hear(const std::string& what, PointerEvent& event) const {
    Hear(what);
    onPointer(what, event);
  }
};

class PressEar : public Ear, public IPointerDown, public IPointerUp, public IPointerClick {
  REFLECTED(PressEar);
  void OnPointerDown(PointerEvent& event) override { Hear("down", event); }
  void OnPointerUp(PointerEvent& event) override { Hear("up", event); }
  void OnPointerClick(PointerEvent& event) override { Hear("click", event); }
};

/// Acts on the release alone, and takes no press or click.
class ReleaseEar : public Ear, public IPointerUp {
  REFLECTED(ReleaseEar);
  void OnPointerUp(PointerEvent& event) override { Hear("up", event); }
};

/// Takes the click alone.
class ClickEar : public Ear, public IPointerClick {
  REFLECTED(ClickEar);
  void OnPointerClick(PointerEvent& event) override { Hear("click", event); }
};

class DragEar : public Ear, public IInitializePotentialDrag, public IBeginDrag, public IDrag, public IEndDrag {
  REFLECTED(DragEar);
  void OnInitializePotentialDrag(PointerEvent& event) override { Hear("potential", event); }
  void OnBeginDrag(PointerEvent& event) override { Hear("begin", event); }
  void OnDrag(PointerEvent& event) override { Hear("drag", event); }
  void OnEndDrag(PointerEvent& event) override { Hear("end", event); }
};

class DropEar : public Ear, public IDrop {
  REFLECTED(DropEar);
  void OnDrop(PointerEvent& event) override { Hear("drop", event); }
};

class HoverEar : public Ear, public IPointerEnter, public IPointerExit {
  REFLECTED(HoverEar);
  void OnPointerEnter(PointerEvent& event) override { Hear("enter", event); }
  void OnPointerExit(PointerEvent& event) override { Hear("exit", event); }
};

class SelectionEar : public Ear, public ISelect, public IDeselect, public IMove {
  REFLECTED(SelectionEar);
  void OnSelect(InputEvent&) override { Hear("select"); }
  void OnDeselect(InputEvent&) override { Hear("deselect"); }
  void OnMove(MoveEvent& event) override { Hear("move " + event.vector.ToString()); }
};

class ScrollEar : public Ear, public IScroll {
  REFLECTED(ScrollEar);
  void OnScroll(PointerEvent& event) override { Hear("scroll " + event.scrollDelta.ToString(), event); }
};

/// Stands for the colliders of a camera.
class FixedRaycaster final : public Raycaster {
 public:
  explicit FixedRaycaster(std::vector<RaycastHit> hits) : m_Hits(std::move(hits)) { SetCasting(true); }
  // Ignores the point and appends to what other raycasters found, so its hits are reported
  // everywhere on the screen.
  void Raycast(Vec2, std::vector<RaycastHit>& hits) override { hits.insert(hits.end(), m_Hits.begin(), m_Hits.end()); }

 private:
  std::vector<RaycastHit> m_Hits;
};

class EventSystemTest : public UITest {
 protected:
  // The image gives the pointer something to hit, and the listener sits on the same object. Since
  // the listener is returned, calls can be nested: the inner one makes the parent and the outer
  // one its child.
  template <class T>
  Ptr<T> Add(Ptr<SceneItem> parent, std::string name, Vec2 position = {}) {
    return AddImage(parent, std::move(name), position)->Owner()->AddComponent<T>();
  }

  static constexpr Vec2 kCenter{640, 360};
  // An item placed at kAway on the canvas is pressed at kCenter + kAway, which is {840, 360}.
  static constexpr Vec2 kAway{200, 0};
};

TEST_F(EventSystemTest, AClickGoesToTheNearestReceiverAndMustEndOnIt) {
  const auto button = Add<PressEar>(canvas, "button");
  // The label covers the button's middle but has no listener, so the press has to climb to its
  // parent.
  AddImage(button, "label");
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), ElementsAre("button down", "button up", "button click"));

  // Released 200 to the right, off the button: the pressed object still hears the release, but
  // gets no click.
  DragBetween(kCenter, kCenter + kAway);
  EXPECT_THAT(TakeHeard(), ElementsAre("button down", "button up"));

  button->SetEnabled(false);
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), IsEmpty());
}

TEST_F(EventSystemTest, AReceiverOfTheReleaseAloneIsPressedAndLetGo) {
  const auto button = Add<PressEar>(canvas, "button");
  // The knob lies on top and is hit first, yet the button takes the whole press because it handles
  // the down event. Only with the button disabled does the knob get the release.
  Add<ReleaseEar>(button, "knob");
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), ElementsAre("button down", "button up", "button click")) << "a press is taken first";

  button->SetEnabled(false);
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), ElementsAre("knob up"));
}

TEST_F(EventSystemTest, AReceiverOfTheClickAloneTakesThePressFromAReceiverOfTheReleaseAroundIt) {
  Add<ClickEar>(Add<ReleaseEar>(canvas, "frame"), "button");
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), ElementsAre("button click"));
}

TEST_F(EventSystemTest, ADragStaysWithItsObjectAndTakesThePressFromAChild) {
  Add<PressEar>(Add<DragEar>(canvas, "list"), "item");
  Add<DropEar>(canvas, "bin", kAway);

  PressAt(kCenter);
  // Nine pixels are still short of a drag; the tenth, below, starts it. The list hears of a
  // potential drag at the press already.
  MoveTo(kCenter + Vec2{9, 0});
  EXPECT_THAT(TakeHeard(), ElementsAre("item down", "list potential"));
  MoveTo(kCenter + Vec2{10, 0});
  // The pointer rests during these frames, and the single "list drag" shows that drags are sent
  // for movement, not for every frame.
  StepFrames(2);
  EXPECT_THAT(TakeHeard(), ElementsAre("list begin", "item up", "list drag"));
  MoveTo(kCenter + kAway);
  ReleaseAt(kCenter + kAway);
  EXPECT_THAT(TakeHeard(), ElementsAre("list drag", "bin drop", "list end"));

  DragBetween(kCenter, kCenter + Vec2{20, 0}, 1);
  EXPECT_THAT(TakeHeard(), testing::Not(testing::Contains("item click")));
}

TEST_F(EventSystemTest, AnObjectThatTakesBothIsClickedBeforeItsDragEnds) {
  // With one object taking both press and drag, the release is not sent early when the drag
  // begins, as it is for a separate child, so the click survives.
  Add<DragEar>(canvas, "both")->Owner()->AddComponent<PressEar>();
  DragBetween(kCenter, kCenter + Vec2{20, 0}, 1);
  EXPECT_THAT(TakeHeard(), ElementsAre("both down", "both potential", "both begin", "both drag", "both up",
                                       "both click", "both end"));
}

TEST_F(EventSystemTest, EachPointerHasOneRecordThatReceiversMayKeepAndChange) {
  const auto other = Add<PressEar>(canvas, "other", kAway);
  std::vector<Ref<PointerEvent>> kept;
  Add<PressEar>(canvas, "pad")->onPointer = [&](std::string, PointerEvent& event) { kept.emplace_back(&event); };
  PressAt(kCenter, 7);
  PressAt(kCenter, 8);
  // The pad hears nothing of this move, yet the kept record shows it: 3 and 4 away from the press
  // position. Pointers 7 and 8 got the ids 0 and 1.
  MoveTo(kCenter + Vec2{3, 4}, 7);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0]->pointerId, 0);
  EXPECT_EQ(kept[1]->pointerId, 1);
  EXPECT_EQ(kept[0]->position - kept[0]->pressPosition, (Vec2{3, 4}));
  EXPECT_EQ(kept[1]->position, kCenter);

  TakeHeard();
  // The release follows the record, not the pad that was pressed, and with no click receiver no
  // click follows.
  kept[0]->pressReceiver = other->Owner();
  kept[0]->clickReceiver = nullptr;
  ReleaseAt(kCenter, 7);
  EXPECT_THAT(TakeHeard(), ElementsAre("other up"));
}

TEST_F(EventSystemTest, TheRecordSaysWhileThePointerIsDownAndForgetsAUseNextFrame) {
  std::vector<std::string> seen;
  Ref<PointerEvent> record;
  const auto listen = [&](std::string what, PointerEvent& event) {
    seen.push_back(what + (event.isDown ? " held" : " loose") + (event.used ? " used" : ""));
    // The second event of the same frame sees this mark: "potential" comes after "down" and is
    // used, while "begin", a frame later, is not.
    event.used = true;
    record = &event;
  };
  const auto both = Add<DragEar>(canvas, "both");
  both->onPointer = listen;
  both->Owner()->AddComponent<PressEar>()->onPointer = listen;

  DragBetween(kCenter, kCenter + Vec2{20, 0}, 1);
  EXPECT_THAT(seen, ElementsAre("down held", "potential held used", "begin held", "drag held used", "up held",
                                "click held used", "end held used"));
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->isDown);
}

TEST_F(EventSystemTest, EntersAndExitsSpareTheCommonAncestors) {
  const auto panel = Add<HoverEar>(canvas, "panel");
  Add<HoverEar>(panel, "left", -kAway);
  Add<HoverEar>(panel, "right", kAway);
  // Going from left to right never leaves the panel, their parent, so it hears one enter and, at
  // {1, 1}, one exit. Enters run from child to parent, and so do exits.
  MoveTo(kCenter - kAway);
  MoveTo(kCenter + kAway);
  MoveTo({1, 1});
  EXPECT_THAT(TakeHeard(),
              ElementsAre("left enter", "panel enter", "left exit", "right enter", "right exit", "panel exit"));

  ClickAt(kCenter, /*pointer=*/3);
  EXPECT_THAT(TakeHeard(), ElementsAre("panel enter", "panel exit"));
}

TEST_F(EventSystemTest, AReceiverMayPassOnDestroyAndThrow) {
  const Ptr<SceneObject> below = Add<PressEar>(canvas, "below")->Owner();
  const auto above = Add<PressEar>(canvas, "above");
  above->onPointer = [&](std::string, PointerEvent& event) {
    const std::vector<RaycastHit> hits = EventSystem::Current()->RaycastAll(event.position);
    // Hit 0 is the listener itself, so hit 1 is the object beneath it. The event is passed on
    // before the listener destroys its own object and throws, after which neither object hears a
    // release or click.
    EXPECT_TRUE(Same(DeliverUpwards(At(hits, 1).object, EventKind::PointerDown, event), below));
    DestroyNow(above->Owner());
    throw Error("receiver failed");
  };
  ClickAt(kCenter);
  EXPECT_THAT(TakeHeard(), ElementsAre("above down", "below down"));
  EXPECT_TRUE(log.Contains("receiver failed"));
}

TEST_F(EventSystemTest, NoDragIsLeftHangingWhenInputIsTakenAway) {
  // The list also takes drops, so a drop wrongly sent on cancelling would show up in the log.
  Add<DragEar>(canvas, "list")->Owner()->AddComponent<DropEar>();
  const Ptr<EventSystem> system = EventSystem::Current();
  // Disabling the system must come last, since nothing turns it on again and Current() is empty
  // afterwards.
  for (const Action& takeAway : {Action(&InputFeed::CancelAll), Action([&] { system->SetEnabled(false); })}) {
    PressAt(kCenter);
    MoveTo(kCenter + Vec2{20, 0});
    TakeHeard();
    takeAway();
    StepFrames(2);
    ReleaseAt(kCenter);
    EXPECT_THAT(TakeHeard(), ElementsAre("list end"));
  }
  EXPECT_FALSE(EventSystem::Current());
}

TEST_F(EventSystemTest, APressSelectsAControlAndAPressElsewhereEndsThat) {
  const auto control = Add<SelectionEar>(canvas, "control");
  control->Owner()->AddComponent<Button>();
  Click(control);
  // The second click finds the control selected already, so "select" is noted once. The second
  // Left key comes after the deselection and reaches nobody.
  Click(control);
  StrikeKey(Key::Left);
  ClickAt({1, 1});
  StrikeKey(Key::Left);
  EXPECT_THAT(TakeHeard(), ElementsAre("control select", "control move (-1.00, 0.00)", "control deselect"));
}

TEST_F(EventSystemTest, HitsOfAllRaycastersAreRankedTogether) {
  AddImage(canvas, "overlay");
  auto hit = [](std::string name, HitRank rank) { return RaycastHit{SceneObject::Create(std::move(name)), rank}; };
  // Each hit sets one field of its rank, which shows their weight: view depth 1 beats sorting
  // layer 1, which beats order 9. The hit with a NaN nearness still gets a definite place, at the
  // end.
  const FixedRaycaster colliders({hit("ground", {.order = 9}), hit("nan", {.nearness = NAN}),
                                  hit("tree", {.sortingLayer = 1}), hit("later camera", {.viewDepth = 1})});
  std::vector<std::string> names;
  for (const RaycastHit& each : Raycaster::CastAll(kCenter)) names.push_back(each.object->Name());
  EXPECT_THAT(names, ElementsAre("overlay", "later camera", "tree", "ground", "nan"));

  PressAt(kCenter);
  EXPECT_TRUE(EventSystem::Current()->IsPointerOverUI(0));
  MoveTo({1, 1});
  // The fixed raycaster reports hits here too, but they do not count as UI.
  EXPECT_FALSE(EventSystem::Current()->IsPointerOverUI(0));
  ReleaseAt({1, 1});

  // The mouse and each finger are looked up on their own.
  MoveTo(kCenter);
  EXPECT_TRUE(EventSystem::Current()->IsPointerOverUI(PointerEvent::kMouse));
  PressAt(kCenter, 1);
  ASSERT_EQ(Input::Touches().size(), 1u);
  // The id is read from the touch itself, as the number given to PressAt need not be the finger's
  // id.
  EXPECT_TRUE(EventSystem::Current()->IsPointerOverUI(Input::Touches()[0].fingerId));
  EXPECT_FALSE(EventSystem::Current()->IsPointerOverUI(PointerEvent::kMouse)) << "a finger moves no mouse";
  ReleaseAt(kCenter, 1);
}

// A turn of the wheel goes once, to the nearest scroller under the mouse; a frame without one sends nothing.
TEST_F(EventSystemTest, AWheelTurnGoesOnceToTheNearestScrollerUnderTheMouse) {
  // The item is hit first but takes no scroll, so the turn climbs to the list.
  Add<PressEar>(Add<ScrollEar>(canvas, "list"), "item");
  Add<ScrollEar>(canvas, "aside", kAway);
  InputFeed::Move(kCenter);
  StepFrames(2);
  InputFeed::TurnWheel(-2);
  StepFrames(3);
  EXPECT_THAT(TakeHeard(), ElementsAre("list scroll " + Vec2{0, -2}.ToString()));

  // Once the mouse has left the window there is no place under it, and the turn goes to nobody.
  InputFeed::MouseLeft();
  InputFeed::TurnWheel(1);
  StepFrames(3);
  EXPECT_THAT(TakeHeard(), IsEmpty());
}

}  // namespace
}  // namespace display
