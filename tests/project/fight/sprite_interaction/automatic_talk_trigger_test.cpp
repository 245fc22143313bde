#include "project/fight/sprite_interaction/automatic_talk_trigger.h"
#include "base/system/fresh_start.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/talk/talk_manager.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/scripted_talks.h"

namespace project {
namespace {

constexpr int64_t kPlayerTag = 5;

/// Character 7 says 100 by itself (shown 2 s) and then 101; 102 is character 8's, which follows 101. Character 8's own
/// bubble is 200, character 10's is 300; characters 9 and 11 have none. Character 20 says 500 (shown 1 s) and
/// after a pause of 5 s 501. Character 22 says the first talk of all, 1, which hands on to character 21.
class Bubbles : public GameLogicTest {
 protected:
  std::string BaseContent() const override {
    return GameLogicTest::BaseContent().append(R"(
table FightAttributeTypeTable
  1001001  base_value=100 calc=2
  3001009  base_value=1 calc=1
table FightConstantTable
  1  value=1
  2  value=1
table NpcTalkTable
  100  sprite=7 mode=TalkTypeCode.TALK_AUTOMATIC next=[101]
  101  sprite=7 front=[100] next=[102]
  102  sprite=8 front=[101]
  200  sprite=8 mode=TalkTypeCode.TALK_AUTOMATIC
  300  sprite=10 mode=TalkTypeCode.TALK_AUTOMATIC
  500  sprite=20 mode=TalkTypeCode.TALK_AUTOMATIC next=[501]
  501  sprite=20 front=[500]
  1  sprite=22 mode=TalkTypeCode.TALK_AUTOMATIC next=[2]
  2  sprite=21 front=[1]
table NpcTalkPassivityTable
  100  time_display=2 time_blanking=1
  500  time_display=1 time_blanking=5
)");
    CompleteFightAttributeTypes();
  }
  void SetUp() override {
    GameLogicTest::SetUp();
    TalkManager::ExternalAction = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
  }

  struct Character {
    Ptr<AutomaticTalkTrigger> trigger;
    Ptr<DPStorageForInt64> bubble;
    Ptr<DPStorageForBool> shown;
    int64_t Line() const { return Cast<Int64>(bubble->Value())->Value(); }
    bool Shown() const { return Cast<Boolean>(shown->Value())->Value(); }
  };

  /// `shownAtFirst`: its bubble's storage starts shown, as a form may have been saved.
  Character AddCharacter(int64_t spriteId, float x, bool shownAtFirst = false) {
    const Ptr<SceneObject> object = SceneObject::Create(Format("Npc{0}", spriteId));
    object->GetTransform()->SetLocalPosition({x, 0, 0});
    object->AddComponent<BoxCollider>();
    const Ptr<SpriteAlive> sprite = object->AddComponent<SpriteAlive>([&](SpriteAlive& made) {
      made.uidInScene = ++m_Uids;
      made.spriteId = spriteId;
    });
    const Ptr<SceneObject> bubble = SceneObject::Create("Bubble");
    bubble->SetParent(object);
    Character character{.bubble = bubble->AddComponent<DPStorageForInt64>(),
                        .shown = bubble->AddComponent<DPStorageForBool>()};
    if (shownAtFirst) character.shown->SetValue(true);
    character.trigger = object->AddComponent<AutomaticTalkTrigger>([&](AutomaticTalkTrigger& made) {
      made.sprite = sprite;
      made.currentTalkId = character.bubble;
      made.showStatus = character.shown;
      made.interactionTagId = kPlayerTag;
    });
    Step();
    return character;
  }

  int32_t m_Uids = 0;

  /// A body with that tag enters the character's trigger.
  void Enter(const Character& character, int64_t tag) {
    const Ptr<SceneObject> body = SceneObject::Create("Body");
    const Ptr<Collider> collider = body->AddComponent<BoxCollider>();
    body->AddComponent<InteractionTag>([&](InteractionTag& made) { made.interactionTagId = tag; });
    const Contact contact{.own = character.trigger->Owner()->FindComponent<Collider>(), .other = collider};
    static_cast<ContactListener&>(*character.trigger).OnTriggerEntered(contact);
    Destroy(body);
  }
};

TEST_F(Bubbles, ALineShowsForItsTimeAndTheChainGoesOnToTheNearestSpeaker) {
  const Character seven = AddCharacter(7, 0);
  const Character near = AddCharacter(8, 3);
  const Character far = AddCharacter(8, 30);

  Enter(seven, kPlayerTag + 1);  // another tag starts nothing
  EXPECT_FALSE(seven.trigger->IsTalking());
  Enter(seven, kPlayerTag);
  EXPECT_EQ(seven.Line(), 100);
  EXPECT_TRUE(seven.Shown());
  StepSeconds(1);
  Enter(seven, kPlayerTag);  // while it talks, another entry starts nothing: its time runs on

  StepSeconds(1.2);
  Settle();
  EXPECT_FALSE(seven.Shown()) << "between the lines";
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(100));
  StepSeconds(1.2);
  Settle();
  EXPECT_EQ(seven.Line(), 101);  // its own next line, after the pause
  EXPECT_TRUE(seven.Shown());

  // After the default 3 s and 1 s, the line of character 8 is the bubble of its nearest trigger.
  StepSeconds(3.2);
  Settle();
  StepSeconds(1.2);
  Settle();
  EXPECT_EQ(near.Line(), 200);
  EXPECT_TRUE(near.Shown());
  EXPECT_EQ(far.Line(), 0);
}

// The first talk of all is a line like any other, as a bubble and where a chain goes on.
TEST_F(Bubbles, TheFirstTalkOfAllIsShownAndHandedOn) {
  const Character twentyTwo = AddCharacter(22, 0);
  const Character twentyOne = AddCharacter(21, 3);
  Enter(twentyTwo, kPlayerTag);
  EXPECT_EQ(twentyTwo.Line(), 1);
  EXPECT_TRUE(twentyTwo.Shown());
  StepSeconds(3.2);
  Settle();
  StepSeconds(1.2);
  Settle();
  EXPECT_FALSE(twentyTwo.Shown());
  EXPECT_EQ(twentyOne.Line(), 1) << "the bubble of character 21, the chain that it speaks in";
  EXPECT_TRUE(twentyOne.Shown());
}

TEST_F(Bubbles, ACharacterMayBeStartedAgainOnceItsChainIsOver) {
  const Character eight = AddCharacter(8, 0);
  Enter(eight, kPlayerTag);
  ASSERT_TRUE(eight.Shown());
  StepSeconds(3.2);
  Settle();
  EXPECT_FALSE(eight.Shown());
  EXPECT_FALSE(eight.trigger->IsTalking()) << "its chain is over";
  Enter(eight, kPlayerTag);
  EXPECT_TRUE(eight.Shown()) << "started again";
}

// Asked to speak again in its pause, a character starts a new pause when that line is over: the old one is dropped,
// so the next line comes once, after the new pause.
TEST_F(Bubbles, ALineSaidAgainInThePauseStartsTheNextPauseAnew) {
  const Character twenty = AddCharacter(20, 0);
  const Character nine = AddCharacter(9, 3);
  Enter(twenty, kPlayerTag);
  StepSeconds(1.2);
  Settle();
  ASSERT_FALSE(twenty.Shown()) << "in its pause";
  Enter(nine, kPlayerTag);  // speaks for nine, which has no bubble
  EXPECT_TRUE(twenty.Shown());
  EXPECT_EQ(twenty.Line(), 500);
  StepSeconds(1.2);
  Settle();
  EXPECT_FALSE(twenty.Shown()) << "a pause again";
  StepSeconds(3.6);  // the first pause would be over now
  Settle();
  EXPECT_FALSE(twenty.Shown());
  EXPECT_EQ(twenty.Line(), 500);
  StepSeconds(1.6);
  Settle();
  EXPECT_TRUE(twenty.Shown());
  EXPECT_EQ(twenty.Line(), 501);
}

TEST_F(Bubbles, ABubbleSavedShownIsHiddenUntilItsCharacterSpeaks) {
  const Character quiet = AddCharacter(9, 0, true);
  EXPECT_FALSE(quiet.Shown());
}

TEST_F(Bubbles, DisablingInThePauseBetweenTwoLinesDropsTheNextLine) {
  const Character seven = AddCharacter(7, 0);
  Enter(seven, kPlayerTag);
  StepSeconds(2.2);
  Settle();
  ASSERT_FALSE(seven.Shown()) << "between the lines";
  seven.trigger->SetEnabled(false);
  StepSeconds(1.5);
  Settle();
  EXPECT_EQ(seven.Line(), 100);
  EXPECT_FALSE(seven.Shown());
}

TEST_F(Bubbles, ACharacterWithoutABubbleLetsTheNearestOfAnotherSpeakAndDisablingCancels) {
  const Character nine = AddCharacter(9, 0);
  const Character eight = AddCharacter(8, 3);
  Enter(nine, kPlayerTag);
  EXPECT_EQ(nine.Line(), 0);
  EXPECT_EQ(eight.Line(), 200);

  eight.trigger->SetEnabled(false);
  EXPECT_FALSE(eight.Shown());
  StepSeconds(3.5);
  Settle();
  EXPECT_FALSE(TalkManager::Instance()->IsTalked(200)) << "the pending finish went with the trigger";
  EXPECT_TRUE(AutomaticTalkTrigger::Of(8).empty());

  eight.trigger->SetEnabled(true);
  EXPECT_FALSE(eight.trigger->IsTalking()) << "the talk that disabling cut short is over";
  Enter(eight, kPlayerTag);
  EXPECT_TRUE(eight.Shown()) << "so the player may start it again";
}

// The enabled characters that outlive a fresh start still speak for one without a bubble.
TEST_F(Bubbles, AFreshStartKeepsTheEnabledCharacters) {
  const Character nine = AddCharacter(9, 0);
  const Character eight = AddCharacter(8, 3);
  base::FreshStart::Raise();
  EXPECT_EQ(AutomaticTalkTrigger::Of(8).size(), 1u);
  Enter(nine, kPlayerTag);
  EXPECT_EQ(eight.Line(), 200);
}

// The characters are asked in the order in which they arrived, not by their sprite ids; one that has no bubble
// either is passed over.
TEST_F(Bubbles, TheCharacterThatArrivedFirstSpeaksForOneWithoutABubble) {
  const Character nine = AddCharacter(9, 0);
  const Character eleven = AddCharacter(11, 1);
  const Character ten = AddCharacter(10, 10);
  const Character eight = AddCharacter(8, 3);
  Enter(nine, kPlayerTag);
  EXPECT_EQ(ten.Line(), 300);
  EXPECT_EQ(eight.Line(), 0);
  EXPECT_EQ(eleven.Line(), 0);
}

}  // namespace
}  // namespace project
