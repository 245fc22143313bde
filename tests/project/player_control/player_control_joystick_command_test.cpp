/*
 * Checks how an on-screen joystick and its buttons turn touches into control bits and a direction
 * held by the player control manager. The first fixture calls the joystick's down, drag and up
 * methods directly to test angles, placement, button bits and letting go. The second puts it on a
 * form with simulated fingers and tests the re-dispatch, which looks at what lies under the
 * fingers and presses the joystick again there. Both read results from the manager, where
 * directions use the bits 1, 2, 4 and 8 and buttons higher ones, so one number shows what is held
 * together.
 */
#include "project/player_control/player_control_joystick_command.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "forms/form/form_manager.h"
#include "forms/touch/touch_util.h"
#include "project/common.h"
#include "support/forms/form_fixture.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using display::Image;
using display::RectTransform;

// The screen has as many pixels as the form has UI units, so a screen point p is p - 500 in UI units.
class PlayerControlJoystickCommandTest : public orvanta::RuntimeTest {
 protected:
  // Used for both highlight colours and unlike the colour the pictures start with, so comparing
  // with it tells whether a part is lit.
  static constexpr Rgba kLit{1, 0, 0, 1};

  void SetUp() override {
    Start<PlayerControlManager>();
    manager = PlayerControlManager::Instance();
    // Form and screen sizes are static settings, so each fixture sets both before it builds its
    // form.
    forms::FormManager::Resolution = {1000, 1000};
    forms::FormManager::ScreenResolution = {1000, 1000};
    form = SceneObject::Create("form");
    form->AddComponent<RectTransform>()->SetSize({1000, 1000});
    Ptr<RectTransform> area = Rect("area", {400, 400});
    Ptr<RectTransform> base = Rect("base", {100, 100});
    // The sizes matter for the tests: a base of 100 in an area of 400 can move 150 from the centre
    // each way, and a knob of 40 can move 30 inside the base.
    joystick = form->AddComponent<PlayerControlJoystickCommand>([&](PlayerControlJoystickCommand& command) {
      command.rangeOffset = area;
      command.range = base;
      command.knobImage = Picture("knob", {40, 40});
      command.directionUp = Picture("up", {10, 10});
      command.directionDown = Picture("down", {10, 10});
      command.directionLeft = Picture("left", {10, 10});
      command.directionRight = Picture("right", {10, 10});
      command.directionHighlightColor = kLit;
      command.joystickHighlightColor = kLit;
      command.attackBtn = attack = Picture("attack", {50, 50});
      command.interactionBtn = interaction = Picture("interaction", {50, 50});
      command.unarmedBtn = unarmed = Picture("unarmed", {50, 50});
    });
    // Gives the new component a frame before a test calls it.
    engine::StepFrames();
  }
  // Parents the object to the form, so local positions of the parts share one origin and can be
  // compared with each other.
  Ptr<RectTransform> Rect(std::string name, Vec2 size) {
    auto object = SceneObject::Create(std::move(name));
    object->SetParent(form);
    auto rect = object->AddComponent<RectTransform>();
    rect->SetSize(size);
    return rect;
  }
  Ptr<Image> Picture(std::string name, Vec2 size) {
    return Rect(std::move(name), size)->Owner()->AddComponent<Image>();
  }
  /// Presses at the screen's centre and drags `length` UI units at `degrees` from the right.
  void Drag(float degrees, float length) {
    // The base settles under the press, in the middle of the area where no limit applies, so the
    // drag's angle and length are measured from that point.
    joystick->DoJoystickDown({500, 500});
    const float radians = degrees * kRadiansPerDegree;
    joystick->DoJoystickDrag({500 + length * std::cos(radians), 500 + length * std::sin(radians)});
  }

  Ptr<PlayerControlManager> manager;
  Ptr<SceneObject> form;
  Ptr<PlayerControlJoystickCommand> joystick;
  Ptr<Image> attack, interaction, unarmed;
};

TEST_F(PlayerControlJoystickCommandTest, TheDragGivesOneBitNearAnAxisAndTwoBetween) {
  struct Case {
    float degrees;
    float length;
    uint32_t bits;
  };
  // 160 degrees lies 20 from left and gives left alone, 4; 150 lies 30 from left and gives left
  // and up, 4 + 1 = 5. Likewise -45 is right and down, 8 + 2 = 10. The last two cases enclose the
  // edge of the dead zone: a drag of 10 gives nothing, one of 10.5 gives 8 + 1 = 9.
  for (const Case& each : {Case{160, 100, 4}, Case{150, 100, 5}, Case{110, 100, 1}, Case{-90, 100, 2}, Case{0, 100, 8},
                           Case{-45, 100, 10}, Case{30, 10, 0}, Case{30, 10.5f, 9}}) {
    Drag(each.degrees, each.length);
    EXPECT_EQ(joystick->ControlType(), each.bits) << each.degrees << " " << each.length;
    EXPECT_EQ(manager->ControlType(), each.bits) << each.degrees << " " << each.length;
    // The arrows of the bits light up, up, down, left and right for 1, 2, 4 and 8.
    std::string lit;
    for (const char* arrow : {"up", "down", "left", "right"})
      lit += form->FindChild(arrow)->FindComponent<Image>()->Color() == kLit ? "x" : "-";
    std::string wanted;
    for (const uint32_t bit : {1u, 2u, 4u, 8u}) wanted += (each.bits & bit) ? "x" : "-";
    EXPECT_EQ(lit, wanted) << each.degrees << " " << each.length;
    // The direction keeps the exact angle even where the bits are rounded to one axis: at 160
    // degrees the bits say left only, but the direction is about (-0.94, 0.34).
    const Vec2 direction = manager->Direction();
    if (each.bits == 0) {
      EXPECT_EQ(direction, Vec2{}) << "inside the dead zone";
    } else {
      const float radians = each.degrees * kRadiansPerDegree;
      EXPECT_NEAR(direction.x, std::cos(radians), 1e-4) << each.degrees;
      EXPECT_NEAR(direction.y, std::sin(radians), 1e-4) << each.degrees;
    }
    EXPECT_EQ(form->FindChild("knob")->FindComponent<Image>()->Color(), kLit) << "the knob is lit while held";
    // Also leaves the joystick released for the next case.
    joystick->DoJoystickUp();
    EXPECT_EQ(manager->ControlType(), 0u);
    EXPECT_EQ(manager->Direction(), Vec2{});
    // Let go, the knob and the arrows have their own colours again.
    for (const char* part : {"knob", "up", "down", "left", "right"}) {
      EXPECT_NE(form->FindChild(part)->FindComponent<Image>()->Color(), kLit) << part;
    }
  }
}

TEST_F(PlayerControlJoystickCommandTest, ThePressPlacesTheBaseAsNearAsFitsAndTheKnobStaysInIt) {
  Ptr<RectTransform> base = joystick->range.Get();
  joystick->DoJoystickDown({10, 990});  // (-490, 490): the base's half of 50 stays inside the area's 200
  EXPECT_EQ(base->LocalPosition(), (Vec3{-150, 150, 0}));
  // Well outside the base, so the knob has to be held back at its limit.
  joystick->DoJoystickDrag({1000, 340});  // far right, down
  const Vec3 knob = joystick->knobImage.Get()->Owner()->GetTransform()->LocalPosition();
  // Adding 150 to x and taking it from y measures from the base's centre at (-150, 150), as the
  // knob's position is relative to the form. The extra 0.001 allows for float rounding.
  EXPECT_LE(std::hypot(knob.x + 150, knob.y - 150), 30.001f) << "within (100 - 40) / 2 of the centre";
  joystick->DoJoystickUp();
  EXPECT_EQ(base->LocalPosition(), joystick->DefaultPosition());
}

TEST_F(PlayerControlJoystickCommandTest, ButtonsHoldTheirBitsBesideTheDirections) {
  EXPECT_TRUE(joystick->DoActionDown(attack->Owner(), 16));
  Drag(0, 100);
  // The button's 16 and right's 8 are held side by side; letting go of the joystick takes away
  // only the 8.
  EXPECT_EQ(manager->ControlType(), 24u);
  joystick->DoJoystickUp();
  EXPECT_EQ(manager->ControlType(), 16u);

  // Both buttons share bit 32. The result tells whether the call changed the bit: the first press
  // sets it and the second finds it set. Either button may clear it, so releasing the second one
  // returns true and leaves nothing for the first to release.
  EXPECT_TRUE(joystick->DoActionDown(interaction->Owner(), 32));
  EXPECT_FALSE(joystick->DoActionDown(unarmed->Owner(), 32)) << "the other button of the bit holds it already";
  EXPECT_TRUE(joystick->DoActionUp(unarmed->Owner(), 32));
  EXPECT_FALSE(joystick->DoActionUp(interaction->Owner(), 32));
  EXPECT_EQ(manager->ControlType(), 16u);
}

TEST_F(PlayerControlJoystickCommandTest, WhatCannotBeUsedLetsGoOfItsBitsInTheNextFrame) {
  joystick->DoActionDown(attack->Owner(), 16);
  Drag(90, 100);
  EXPECT_EQ(manager->ControlType(), 17u);
  // Hiding the knob sends no release, so the joystick itself has to notice in its next frame. It
  // drops up, 1, and keeps the attack button's 16.
  joystick->knobImage.Get()->Owner()->SetActive(false);
  engine::StepFrames();
  EXPECT_EQ(manager->ControlType(), 16u);
  EXPECT_EQ(manager->Direction(), Vec2{});
  // Disabling the image alone is enough, although its object stays active.
  attack->SetEnabled(false);
  engine::StepFrames();
  EXPECT_EQ(manager->ControlType(), 0u);
}

// A listed button grows to the scale rate when pressed, and the other listed ones go back to their own size.
TEST_F(PlayerControlJoystickCommandTest, APressedListedButtonGrowsAndTheOthersShrinkBack) {
  joystick->scaleBtnList = {attack->Owner(), interaction->Owner()};
  joystick->scaleRate = {1.2f, 1.2f, 1};
  // Both start enlarged, as after an earlier press, and only one is on the list; that separates
  // shrinking the listed buttons from shrinking them all.
  interaction->Owner()->GetTransform()->SetLocalScale({1.5f, 1.5f, 1});
  unarmed->Owner()->GetTransform()->SetLocalScale({1.5f, 1.5f, 1});
  joystick->DoActionDown(attack->Owner(), 16);
  // Time for the change of scale to finish, since the final sizes are compared exactly.
  StepSeconds(0.5);
  EXPECT_EQ(attack->Owner()->GetTransform()->LocalScale(), (Vec3{1.2f, 1.2f, 1}));
  EXPECT_EQ(interaction->Owner()->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(unarmed->Owner()->GetTransform()->LocalScale(), (Vec3{1.5f, 1.5f, 1})) << "not listed";
  joystick->DoActionDown(unarmed->Owner(), 32);
  StepSeconds(0.5);
  EXPECT_EQ(attack->Owner()->GetTransform()->LocalScale(), (Vec3{1.2f, 1.2f, 1})) << "a press off the list scales none";
}

TEST_F(PlayerControlJoystickCommandTest, AJoystickDestroyedWhileHeldStopsSteering) {
  joystick->DoActionDown(attack->Owner(), 16);
  Drag(0, 100);
  // The manager joins the bits of its commands: 16 and 8 from the joystick and 1 from this one
  // make 25. Destroying the joystick must take back its own 24 and leave the other command's bit.
  manager->PlayerControl(1, 12345);  // another command
  EXPECT_EQ(manager->ControlType(), 25u);
  DestroyNow(joystick);
  EXPECT_EQ(manager->ControlType(), 1u);
}

}  // namespace
}  // namespace project

namespace project {
namespace {

/// The joystick on a form, with the event system off: only the re-dispatch looks at the fingers. The offset area's
/// centre is at (340, 360) on the screen, the attack button's at (940, 360).
class JoystickRedispatch : public forms::FormTest {
 protected:
  // The form is 1280 by 720 with its centre at (640, 360) on the screen, so a local position is
  // the screen point minus that centre.
  void SetUp() override {
    StartForms<PlayerControlManager>();
    manager = PlayerControlManager::Instance();
    forms::FormManager::Resolution = {1280, 720};
    forms::FormManager::ScreenResolution = {1280, 720};
    const Ptr<Image> area = display::AddImage(root, "area", {-300, 0}, {400, 400});
    const Ptr<RectTransform> base = display::AddRect(root, "base", {0, 0}, {100, 100});
    attack = display::AddImage(root, "attack", {300, 0}, {100, 100});
    joystick = root->AddComponent<PlayerControlJoystickCommand>([&](PlayerControlJoystickCommand& command) {
      command.rangeOffset = area->GetRectTransform();
      command.range = base;
      command.knobImage = display::AddImage(root, "knob", {}, {40, 40});
      command.directionUp = display::AddImage(root, "up", {}, {10, 10});
      command.directionDown = display::AddImage(root, "down", {}, {10, 10});
      command.directionLeft = display::AddImage(root, "left", {}, {10, 10});
      command.directionRight = display::AddImage(root, "right", {}, {10, 10});
      command.attackBtn = attack;
    });
    engine::StepFrames();
    events = display::EventSystem::Current();
    // The fingers still exist for the re-dispatch to find, but no handler runs on them. Tests
    // therefore call the joystick's first press themselves.
    events->SetEnabled(false);
  }
  // Performs one look: what lies under the fingers now is handed on to be compared with what the
  // joystick held before. Calling it by hand lets a test count the looks.
  void Redispatch() { joystick->JoystickChange(joystick->ClickThrough()); }

  Ptr<PlayerControlManager> manager;
  Ptr<PlayerControlJoystickCommand> joystick;
  Ptr<Image> attack;
  Ptr<display::EventSystem> events;
};

TEST_F(JoystickRedispatch, HeldFingersPressAgainAndAreLetGoOfOnlyOnceTheyAreGone) {
  // A finger counts as on the button only if the button is the single thing hit. An empty list
  // fails, and so does one with another object behind the button.
  EXPECT_TRUE(PlayerControlJoystickCommand::IsButton(attack->Owner(), {{.object = attack->Owner()}}));
  EXPECT_FALSE(PlayerControlJoystickCommand::IsButton(attack->Owner(), {}));
  EXPECT_FALSE(
      PlayerControlJoystickCommand::IsButton(attack->Owner(), {{.object = attack->Owner()}, {.object = root}}));

  joystick->DoJoystickDown({340, 360});
  display::PressAt({340, 360}, 2);
  display::PressAt({940, 360}, 1);
  // The finger has moved since the press, so the look presses at the new point: 360 - 640 = -280.
  display::MoveTo({360, 360}, 2);
  Redispatch();
  EXPECT_EQ(joystick->range.Get()->LocalPosition(), (Vec3{-280, 0, 0})) << "pressed again where the finger is";
  EXPECT_EQ(manager->ControlType(), 16u) << "the attack button under the other finger, and no direction yet";
  // 80 units to the right of the new base, far outside the dead zone, which adds right's 8 to the
  // button's 16.
  display::MoveTo({440, 360}, 2);
  Redispatch();
  EXPECT_EQ(manager->ControlType(), 24u) << "the drag steers";

  display::ReleaseAt({440, 360}, 2);
  display::ReleaseAt({940, 360}, 1);
  // Lets the lifts pass through the input, so that the next look finds no fingers.
  engine::StepFrames(2);
  Redispatch();
  EXPECT_EQ(manager->ControlType(), 24u) << "the first look at no fingers forgets them and keeps what they held";
  Redispatch();
  EXPECT_EQ(manager->ControlType(), 0u) << "the next lets go of all";
  EXPECT_FALSE(joystick->JoystickDownState());
}

// A finger that lands just after the others lifted is a change of fingers: the buttons they held are kept for it.
// Of two fingers moving in the joystick's area, the one that came first steers.
TEST_F(JoystickRedispatch, TheFirstFingerInTheAreaSteers) {
  joystick->DoJoystickDown({340, 360});
  display::PressAt({340, 360}, 2);
  // This finger is inside the area too, which spans 140 to 540 across and 160 to 560 up. Had it
  // steered, the base would stand at (-320, -60).
  display::PressAt({300, 300}, 3);
  display::MoveTo({360, 360}, 2);
  display::MoveTo({320, 300}, 3);
  Redispatch();
  EXPECT_EQ(joystick->range.Get()->LocalPosition(), (Vec3{-280, 0, 0})) << "pressed again under the first finger";
}

TEST_F(JoystickRedispatch, AFingerLandingAsTheOthersGoKeepsTheButtonsTheyHeld) {
  joystick->DoJoystickDown({340, 360});
  display::PressAt({340, 360}, 2);
  display::PressAt({940, 360}, 1);
  display::MoveTo({360, 360}, 2);
  Redispatch();
  display::MoveTo({440, 360}, 2);
  Redispatch();
  ASSERT_EQ(manager->ControlType(), 24u);
  display::ReleaseAt({440, 360}, 2);
  display::ReleaseAt({940, 360}, 1);
  engine::StepFrames(2);
  // The first look without fingers, which only forgets them; a second one in a row would let go of
  // the button.
  Redispatch();
  // Lands outside both the area and the attack button, so it presses nothing itself and bit 16 can
  // only be left from before.
  display::PressAt({640, 100}, 3);
  Redispatch();
  EXPECT_EQ(manager->ControlType() & 16u, 16u) << "the attack button is still held";
}

TEST_F(JoystickRedispatch, AnActionButtonKeepsItsPressAndReleaseFromWhatLiesBeneath) {
  // Real handlers have to run here, since the test is about which object receives the touch.
  events->SetEnabled(true);
  const Ptr<Image> ground = display::AddImage(root, "ground", {300, 0}, {300, 300});
  // The first sibling is drawn lowest, so the ground lies under the button and, being 300 square,
  // surrounds it on all sides.
  ground->Owner()->SetSiblingIndex(0);
  std::vector<std::string> beneath;
  // The comma expression records the call and then returns false. A touch passed down from the
  // button would leave an entry in the list.
  forms::TouchUtil::OnDown(ground->Owner(), [&] { return beneath.push_back("down"), false; });
  forms::TouchUtil::OnUp(ground->Owner(), [&] { return beneath.push_back("up"), false; });
  display::PressAt({940, 360}, 1);
  EXPECT_EQ(manager->ControlType(), 16u);
  display::ReleaseAt({940, 360}, 1);
  EXPECT_EQ(manager->ControlType(), 0u);
  EXPECT_THAT(beneath, testing::IsEmpty());
}

TEST_F(JoystickRedispatch, AFormOpeningWhileTheJoystickIsHeldLooksAgainFiveFramesLater) {
  joystick->DoJoystickDown({340, 360});
  display::PressAt({340, 360}, 2);
  content.Write("ui/bag.template", R"({"components": {"Form": {}}})");
  forms::FormManager::Open("bag");
  // Each move also lets a frame pass. The finger goes from 360 to 420 while the base stays at 340
  // - 640 = -300, its place from the first press.
  for (int frame = 1; frame <= 4; ++frame) display::MoveTo({340 + 20.0f * frame, 360}, 2);
  EXPECT_EQ(joystick->range.Get()->LocalPosition().x, -300) << "not yet";
  display::MoveTo({440, 360}, 2);
  // The look uses the finger's place at that moment: 460 - 640 = -180. A look one move earlier
  // would have given -200.
  display::MoveTo({460, 360}, 2);
  EXPECT_EQ(joystick->range.Get()->LocalPosition().x, -180) << "pressed again under the moving finger";
  EXPECT_EQ(manager->ControlType(), 0u) << "with no direction until the next drag";
}

// A form that closes at once looks again in the next frame, well before its opening's look.
TEST_F(JoystickRedispatch, AFormClosingWhileTheJoystickIsHeldLooksAgainTheNextFrame) {
  joystick->DoJoystickDown({340, 360});
  display::PressAt({340, 360}, 2);
  content.Write("ui/bag.template", R"({"components": {"Form": {}}})");
  forms::FormManager::Open("bag");
  // Two moves follow, too few for the look that the opening asked for, so a base that has moved
  // proves that closing asks for its own.
  forms::FormManager::Close("bag");
  display::MoveTo({440, 360}, 2);
  display::MoveTo({440, 360}, 2);
  // The finger's new point gives 440 - 640 = -200; without a look the base would still be at -300.
  EXPECT_EQ(joystick->range.Get()->LocalPosition().x, -200) << "pressed again under the finger";
}

}  // namespace
}  // namespace project
