/*
 * Checks the talk providers one at a time, each added through AddBound with its fields and without
 * a form around it. A test keeps the value object that it hands in, changes it in place, lets a
 * frame pass and reads the provider again. Ended talks come in through Over, together with the
 * chain they leave behind. The test of the partner's sprite goes another way: its input is a
 * global variable, and it is read afresh on enabling.
 */
#include "display/physics/colliders.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/talk/talk_manager.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "talk_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

/// Sprite 7 opens 100 (with 101 and 102 after it) and 200 when addressed, and 300 on interaction.
class TalkProviders : public TalkTest {
 protected:
  void SetUp() override {
    StartSingletons(std::string(R"(
table FightAttributeTypeTable
  1001001  base_value=100 calc=2
  3001009  base_value=1 calc=1
table FightConstantTable
  1  value=1
  2  value=1
)")
                        .append(kTalkContent));
    CompleteFightAttributeTypes();
  }
  // Hides the fixture's version to add the one frame in which the providers hear of the chain.
  void Over(Tid talk, const std::vector<Tid>& chain) {
    TalkTest::Over(talk, chain);
    Step();
  }
};

TEST_F(TalkProviders, ASpriteOpensItsGreatestStartTalkOfTheKindAndTheNextTalksFollow) {
  LogIn();
  const Ref<Int64> sprite = Int64::New(7);
  const auto start = AddBound("DPTalkStartId", {{"dataProvider", Given(sprite)}});
  const auto tip = AddBound("DPTalkTipId", {{"dataProvider", Given(sprite)}});
  // Both 100 and 200 are start talks of sprite 7, and the greater one is taken.
  EXPECT_EQ(Shown<Int64>(start), 200);
  EXPECT_EQ(Shown<Int64>(tip), 300);
  sprite->SetValue(8);
  Step();
  // A sprite without a start talk gives 0; the 200 of the sprite before is not kept.
  EXPECT_EQ(Shown<Int64>(start), 0);
  EXPECT_EQ(Shown<Int64>(tip), 400);

  const Ref<Int64> talk = Int64::New(100);
  const auto next = AddBound("DPTalkNextTalkList", {{"dataProvider", Given(talk)}});
  EXPECT_THAT(NumbersOf(next), ElementsAre(101, 102));
  // The list and its first number are both held across the change. The list must stay the same
  // object while its numbers are replaced: were the first one overwritten in place, it would read
  // 103 below.
  const Ptr<Object> list = next->Value();
  const Ref<Int64> first = Cast<List<Int64>>(list)->GetItem(0);
  talk->SetValue(101);
  Step();
  EXPECT_TRUE(Same(list, next->Value())) << "another talk refills the same list";
  EXPECT_EQ(ValueOf(first), 101) << "an option of the last talk keeps its talk";
  // Talks with nothing after them stand between the others, so rows left over from an earlier fill
  // would show.
  for (const auto& [tid, expected] :
       std::vector<std::pair<int64_t, std::vector<int64_t>>>{{0, {}}, {101, {103}}, {200, {}}, {100, {101, 102}}}) {
    talk->SetValue(tid);
    Step();
    EXPECT_EQ(NumbersOf(next), expected) << tid;
  }
}

// The state works as a latch. A chain that changes can turn it on but not off, and the chains are
// looked up anew when the provider is asked about another talk.
TEST_F(TalkProviders, ATalkTurnsSpokenWhenItJoinsItsChainAndStaysSo) {
  (*saved.talks.mutable_talks_map())[100].add_value(100);
  // The saved chain has to be filled in before this, as it is what makes talk 100 spoken from the
  // start.
  LogIn();
  Step();
  const Ref<Int64> talk = Int64::New(101);
  const auto state = AddBound("DPTalkState", {{"dataProvider", Given(talk)}});
  const auto fixed = AddBound("DPTalkStateByCustom", {{"talkId", int64_t{300}}});
  const auto first = AddBound("DPTalkStateByCustom", {{"talkId", int64_t{100}}});
  EXPECT_FALSE(Shown<Boolean>(state));
  EXPECT_FALSE(Shown<Boolean>(fixed));
  EXPECT_TRUE(Shown<Boolean>(first));

  Over(102, {100, 102});
  EXPECT_FALSE(Shown<Boolean>(state)) << "another talk joined its chain";
  Over(101, {100, 101});
  EXPECT_TRUE(Shown<Boolean>(state));
  Over(300, {300});
  EXPECT_TRUE(Shown<Boolean>(fixed)) << "a new chain that holds it already";
  const Ref<Int64> tip = Int64::New(400);
  const auto other = AddBound("DPTalkState", {{"dataProvider", Given(tip)}});
  Over(400, {400});
  EXPECT_TRUE(Shown<Boolean>(other)) << "the same for a talk that a provider names";
  // The chain that began with 100 changes from {100, 101} to {100, 102}, so 101 drops out of it
  // while the state stays true.
  Over(102, {100, 102});
  EXPECT_TRUE(Shown<Boolean>(state)) << "a removal is not followed";
  // Going to 103 and back makes the provider look 101 up a second time, and now it finds {100,
  // 102}.
  talk->SetValue(103);
  Step();
  EXPECT_FALSE(Shown<Boolean>(state));
  talk->SetValue(101);
  Step();
  EXPECT_FALSE(Shown<Boolean>(state)) << "asked again, it is no longer in its chain";
  talk->SetValue(300);
  Step();
  EXPECT_TRUE(Shown<Boolean>(state)) << "asked about a talk that is over, at once";
}

TEST_F(TalkProviders, TheTalkTextColoursItsEmphasis) {
  LogIn();
  const Ref<String> text = String::New("Find the <b>key</b>!");
  const auto shown = AddBound("DPTalkText", {{"dataProvider", Given(text)}});
  // The opening tag becomes a blank and a colour tag, the closing one a colour tag and a blank.
  // The blank already in the text stays, hence two before the word.
  EXPECT_EQ(Shown<String>(shown), "Find the  <color=#2f8886>key</color=#2f8886> !");
  text->SetValue("plain <i>text</i>");
  Step();
  EXPECT_EQ(Shown<String>(shown), "plain <i>text</i>");
}

TEST_F(TalkProviders, ThePartnersSpriteIdChangesOnlyWhenEnabledAndKeepsTheLastValidOne) {
  LogIn();
  const auto speaker = [](int32_t uid, int64_t spriteId) {
    const Ptr<SceneObject> object = SceneObject::Create("Speaker");
    object->AddComponent<BoxCollider>();
    object->AddComponent<SpriteAlive>([&](SpriteAlive& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  };
  speaker(5, 7);
  speaker(6, 8);
  Step();
  constexpr int64_t kPartner = 9001;
  const Ref<Int64> partner = Int64::New(5);
  GlobalVariable::Declare(kPartner, partner);
  // Later changes go through the object that GlobalVariable hands back, so the test does not rest
  // on what Declare does with `partner`.
  const Ref<Int64> variable = Cast<Int64>(GlobalVariable::GetVariable(kPartner));
  const auto id = AddBound("DPTalkSpriteId", {{"variableId", kPartner}});
  EXPECT_EQ(Shown<Int64>(id), 7);

  const auto reenable = [&] {
    id->SetEnabled(false);
    id->SetEnabled(true);
    Step();
  };
  variable->SetValue(6);
  Step();
  EXPECT_EQ(Shown<Int64>(id), 7) << "not before it is enabled again";
  reenable();
  EXPECT_EQ(Shown<Int64>(id), 8);
  // No speaker has the uid 0 or 404, so enabling again finds no sprite and the 8 from speaker 6
  // stays.
  for (const int64_t uid : {0, 404}) {
    variable->SetValue(uid);
    Step();
    reenable();
    EXPECT_EQ(Shown<Int64>(id), 8) << uid;
  }
}

}  // namespace
}  // namespace project
