/*
 * Held keys become control bits in a PlayerControlManager, and these tests follow that path from
 * the input feed to the manager's merged value. A plain table covers the step from key code to
 * engine key. The other tests start the manager, put key commands on scene objects, feed key
 * events and step a frame, so a check of the manager comes after the frame that read the keys. The
 * last test also builds a fight, to see which running abilities a key change ends.
 */
#include "project/player_control/player_control_key_command.h"
#include "base/system/clock.h"
#include "display/input/input.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/player_control/player_scene_click_command.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using KeyCode = PlayerControlKeyCommand::KeyCode;
using display::InputFeed;
using display::Key;

TEST(PlayerControlKeyCommandKeys, BindableCodesMapToTheEngineKeys) {
  struct Case {
    KeyCode code;
    int32_t value;
    Key key;
  };
  // The last two rows sit just outside the tested ranges: 96 is one below A (97) and 277 one above
  // LeftArrow (276). Both must give Key::None and not a neighbouring key. Note the order of the
  // arrows, where 275 is right and 276 is left.
  for (const Case& each :
       {Case{KeyCode::A, 97, Key('a')}, Case{KeyCode::W, 119, Key('w')}, Case{KeyCode::Z, 122, Key('z')},
        Case{KeyCode::UpArrow, 273, Key::Up}, Case{KeyCode::DownArrow, 274, Key::Down},
        Case{KeyCode::RightArrow, 275, Key::Right}, Case{KeyCode::LeftArrow, 276, Key::Left},
        Case{KeyCode::None, 0, Key::None}, Case{KeyCode(96), 96, Key::None}, Case{KeyCode(277), 277, Key::None}}) {
    EXPECT_EQ(static_cast<int32_t>(each.code), each.value);
    EXPECT_EQ(PlayerControlKeyCommand::EngineKey(each.code), each.key) << each.value;
  }
}

class PlayerControlKeyCommandTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<PlayerControlManager>();
    manager = PlayerControlManager::Instance();
    // Reads the merged value at the moment of the event, so the list shows both what was announced
    // and how often.
    manager->ControlTypeChange.Add([this] { reports.push_back(manager->ControlType()); });
  }
  // The binds are assigned after the component is added, and one frame passes before the command
  // is returned, so a test's key events come after that first frame.
  Ptr<PlayerControlKeyCommand> Command(std::vector<PlayerControlKeyCommand::ControlBind> binds) {
    auto object = SceneObject::Create("keys");
    auto command = object->AddComponent<PlayerControlKeyCommand>();
    command->controlBinds = std::move(binds);
    engine::StepFrames();
    return command;
  }
  // Presses and releases passed together fall in the same frame, so a swap such as J down with D
  // up is seen as one change.
  void Step(std::initializer_list<Key> down, std::initializer_list<Key> up = {}) {
    for (Key key : down) InputFeed::KeyDown(key);
    for (Key key : up) InputFeed::KeyUp(key);
    engine::StepFrames();
  }

  Ptr<PlayerControlManager> manager;
  std::vector<uint32_t> reports;
};

TEST_F(PlayerControlKeyCommandTest, HeldKeysReportTheirBitsOnceForEachChange) {
  // Traced: W and D give 1 | 8 = 9, releasing W leaves 8, swapping D for J gives 16 | 32 = 48, and
  // releasing J gives 0. Bits are joined with OR, since adding the doubled D bind would give 17.
  auto command = Command({{KeyCode::W, PlayerControlType::Up},
                          {KeyCode::D, PlayerControlType::Right},
                          {KeyCode::J, PlayerControlType(16 | 32)},
                          {KeyCode::D, PlayerControlType::Right}});  // listed twice, counted once
  manager->SetDirection({1, 1});
  Step({Key('w'), Key('d')});
  EXPECT_EQ(manager->ControlType(), 9u);
  EXPECT_EQ(manager->Direction(), Vec2{}) << "keys give no free direction";
  Step({});
  Step({}, {Key('w')});
  Step({Key('j')}, {Key('d')});
  Step({}, {Key('j')});
  Step({Key('q')});  // not bound
  EXPECT_EQ(reports, (std::vector<uint32_t>{9, 8, 48, 0}));
  EXPECT_EQ(command->LastControlType(), 0u);
}

TEST_F(PlayerControlKeyCommandTest, EachCommandKeepsItsBitsUnderItsOwnKey) {
  auto first = Command({{KeyCode::UpArrow, PlayerControlType::Up}});
  auto second = Command({{KeyCode::LeftArrow, PlayerControlType::Left}});
  // The manager's tests report an effect's steering under key 0, so a command with that key would
  // share its entry.
  EXPECT_NE(first->ControlKey(), 0);
  EXPECT_NE(first->ControlKey(), second->ControlKey());
  Step({Key::Up, Key::Left});
  EXPECT_EQ(manager->ControlType(), 5u);
  // No frame is stepped after this, so the disabling itself must report: 5 loses the 4 of the
  // second command and leaves 1.
  second->SetEnabled(false);
  EXPECT_EQ(manager->ControlType(), 1u) << "disabling reports 0 for its own bits only";
  EXPECT_EQ(second->LastControlType(), 0u);
}

TEST_F(PlayerControlKeyCommandTest, AChangeOfTheHeldKeysEndsTheMovesThatAClickStarted) {
  auto object = SceneObject::Create("player");
  object->AddComponent<CircleCollider>();
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  auto goal = SceneObject::Create("goal");
  // At 30 units away and a speed of 5, neither move can arrive within the few frames stepped here,
  // so a move that has ended was ended by the key.
  goal->GetTransform()->SetPosition({30, 0, 0});
  auto fight = Make<fight_scene::Fight>();
  fight->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
  fight->Initialize(object, nullptr, nullptr);
  auto ability = [&](int64_t id, std::string_view effectType) {
    auto made = Make<fight_scene::container::Ability>();
    made->id = id;
    made->isPassivity = true;  // fires without asking its effects
    auto effect = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create(effectType));
    effect->id = id * 10;
    made->AddChild(effect);
    made->AddToTarget(fight);
    made->DoInitialize();
    using fight_scene::effect::FightEffectMoveToTarget, fight_scene::effect::FightEffectMoveToTargetPosition;
    if (effect->GetTypeInfo().IsA(TypeOf<FightEffectMoveToTargetPosition>()))
      Cast<FightEffectMoveToTargetPosition>(effect)->SetTargetPosition({30, 0, 0});
    if (effect->GetTypeInfo().IsA(TypeOf<FightEffectMoveToTarget>()))
      Cast<FightEffectMoveToTarget>(effect)->SetTarget(goal);
    made->Fire(orvanta::Time::NowMillisecond());
    return made;
  };
  Clock::AdvanceMilliseconds(1000);
  auto walk = ability(1, "Fight.Effect.FightEffectMoveToTargetPositionByLine");
  auto dash = ability(2, "Fight.Effect.FightEffectMoveToTargetByLine");  // fired otherwise, still a move
  auto swing = ability(3, "Project.Fight.Effect.FightEffectFlip");
  ASSERT_EQ(std::vector<bool>({walk->FireState(), dash->FireState(), swing->FireState()}),
            std::vector<bool>({true, true, true}));
  // Only the walk is put on the click command's list. The dash must end as well, which shows that
  // moves are found by their kind of effect and not through this list.
  PlayerSceneClickCommand::AbilityList().push_back(walk);

  Command({{KeyCode::A, PlayerControlType::Left}});
  EXPECT_TRUE(walk->FireState()) << "nothing changed yet";
  Step({Key('a')});
  EXPECT_FALSE(walk->FireState());
  EXPECT_FALSE(dash->FireState());
  EXPECT_TRUE(swing->FireState());
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty());
  fight->Dispose();
}

}  // namespace
}  // namespace project
