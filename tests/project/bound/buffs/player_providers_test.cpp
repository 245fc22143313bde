/*
 * Checks the data providers that expose the player's buffs and sprite variables to bindings. Tests
 * boot the ship scene, take the player from the manager, and put hand-made buffs on its fight or
 * write its variables. The buff provider yields a list of buff ids and fills up to four
 * dictionaries keyed by those ids: tid, time left, uses left and most uses. The variable providers
 * yield nothing until the variable is first written. A player can only be fetched after booting
 * and settling on the scene.
 */
#include "binding/provider/storage/storage.h"
#include "fight_scene/ability/buff.h"
#include "project/common.h"
#include "project/fight/limit/game_limits.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_effects/player_buff_tid.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_world.h"
#include "support/project/sprite_variables.h"
#include "support/tarnwick/logic_test.h"

namespace project {
namespace {

using BuffTable = Dictionary<int64_t, Int64>;

class PlayerProviders : public SceneWorldTest {
 protected:
  void SetUp() override {
    // The base class is set up first, then the player's scene is written under the same code that
    // the tests settle on.
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP);
  }

  /// A buff of that node id, with a player-buff tid and, if asked, a use limit of three.
  static Ref<fight_scene::container::Buff> MakeBuff(uint32_t id, int64_t duration, bool limited) {
    auto buff = Make<fight_scene::container::Buff>();
    buff->id = id;
    buff->SetDuration(duration);
    auto marker = Make<FightBuffEffectPlayerBuffTid>();
    // The marker and the limit take the two ids after the buff's, so callers keep buff ids at
    // least three apart to have them distinct.
    marker->id = id + 1;
    // A tid of ten times the id keeps keys and values distinguishable in the dumps: buff 10 shows
    // as 10: 100.
    marker->SetTid(id * 10);
    if (limited) {
      auto limit = Make<FightLimitBuffLifeForTimes>();
      limit->id = id + 2;
      limit->times = 3;
      marker->AddChild(std::vector<Ref<fight_scene::Node>>{limit});
    }
    buff->AddChild(std::vector<Ref<fight_scene::Node>>{marker});
    return buff;
  }
  // The storage learns its dictionary type from the typeName string. Values are Int64 objects and
  // not plain numbers, so a test can hold an entry and watch it change.
  static Ptr<DPStorageForDictionary> Table() {
    return AddBound<DPStorageForDictionary>("DPStorageForDictionary",
                                            {{"typeName", "orvanta|" + TypeOf<BuffTable>().FullName()}});
  }
  static std::string Entries(Ptr<DPStorageForDictionary> table) { return Dump(table->Value()); }
};

TEST_F(PlayerProviders, TheListAndItsTablesFollowThePlayersBuffs) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpriteAlive> player = As<SpriteAlive>(Manager()->GetPlayer());
  ASSERT_TRUE(player);
  const Ptr<fight_scene::Fight> fight = player->Fight();
  // This buff is on the fight before the provider exists, so the first read has to pick it up
  // without any event.
  MakeBuff(10, 5000, false)->AddToTarget(fight);
  const auto tids = Table(), times = Table(), left = Table(), most = Table();
  const Ptr<DataProvider> buffs =
      AddBound("DPSpritePlayerBuff", {{"tidDataDataProvider", Ptr<DataProvider>(tids)},
                                      {"remainTimeDataDataProvider", Ptr<DataProvider>(times)},
                                      {"remainTimesDataDataProvider", Ptr<DataProvider>(left)},
                                      {"maxTimesDataDataProvider", Ptr<DataProvider>(most)}});
  EXPECT_EQ(Dump(buffs->Value()), "[10]");
  EXPECT_EQ(Entries(tids), "{10: 100}");
  EXPECT_EQ(Entries(times), "{10: 5000}");

  // A limited buff counts uses, not time; a buff of neither is only listed.
  const Ref<fight_scene::container::Buff> limited = MakeBuff(20, 5000, true);
  limited->AddToTarget(fight);
  MakeBuff(30, 0, false)->AddToTarget(fight);
  // Slightly longer than the half second between refreshes, so at least one refresh falls within
  // it.
  StepSeconds(0.6);
  EXPECT_EQ(Dump(buffs->Value()), "[10, 20, 30]");
  EXPECT_EQ(Entries(left), "{20: 3}");
  EXPECT_EQ(Entries(most), "{20: 3}");
  EXPECT_EQ(Entries(tids), "{10: 100, 20: 200, 30: 300}");
  EXPECT_LT(Cast<BuffTable>(times->Value())->GetItem(10)->Value(), 5000);  // refreshed twice a second
  // A use is pushed by the limit itself, into the entry that is there.
  const Ref<Int64> usesLeft = Cast<BuffTable>(left->Value())->GetItem(20);
  // The indices rely on MakeBuff giving the buff one effect with one limit.
  const auto uses = As<FightLimitBuffLifeForTimes>(limited->Effects()[0]->Limits()[0]);
  // A begin and an end together make one use, so 3 becomes 2. No frame is stepped before the
  // check, so the count cannot come from a periodic refresh.
  uses->AttackBegin(fight);
  uses->AttackEnd(fight);
  EXPECT_EQ(usesLeft->Value(), 2);
  EXPECT_EQ(Entries(left), "{20: 2}");

  // The key that leaves the list is dropped whole: whoever still holds it reads the buff it stood for.
  const Ref<Int64> first = Cast<Int64>(Cast<ICollectionList>(buffs->Value())->GetItem(0));
  // Index 0 is buff 10, the first one added.
  fight->BuffList()[0]->RemoveFromTarget();
  limited->RemoveFromTarget();
  Step(2);
  EXPECT_EQ(Dump(buffs->Value()), "[30]");
  // The held key still reads 10 although 30 now stands first in the list.
  EXPECT_EQ(first->Value(), 10);
  EXPECT_EQ(Entries(times), "{}");
  EXPECT_EQ(Entries(left), "{}");
  EXPECT_EQ(Entries(tids), "{30: 300}");
}

TEST_F(PlayerProviders, ATimedBuffThatComesAfterTheListStartsTheRefreshToo) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpriteAlive> player = As<SpriteAlive>(Manager()->GetPlayer());
  ASSERT_TRUE(player);
  const auto times = Table();
  // Only the time table is bound; the list works with the other three left unset.
  const Ptr<DataProvider> buffs =
      AddBound("DPSpritePlayerBuff", {{"remainTimeDataDataProvider", Ptr<DataProvider>(times)}});
  // Reading the empty list first makes the provider start with no timed buff to refresh.
  ASSERT_EQ(Dump(buffs->Value()), "[]");
  MakeBuff(10, 5000, false)->AddToTarget(player->Fight());
  StepSeconds(0.6);
  EXPECT_EQ(Dump(buffs->Value()), "[10]");
  EXPECT_LT(Cast<BuffTable>(times->Value())->GetItem(10)->Value(), 5000);
}

TEST_F(PlayerProviders, APlayersVariableWaitsForThePlayerAndItsFirstWrite) {
  // Bound before any scene is booted, so the provider must find the player later by itself.
  const Ptr<DataProvider> variable = AddBound("DPSpriteVariableForPlayer", {{"variableId", int64_t{12}}});
  EXPECT_FALSE(variable->Value());  // no scenes yet
  Boot();
  Settle(SceneCode::SHIP);
  const engine::TempContent content;
  DeclareSpriteVariables(content, {12}, "orvanta|Orvanta.DataStructure.String");
  Step(2);
  EXPECT_FALSE(variable->Value());  // the player has no such variable
  const Ptr<SpriteAlive> player = As<SpriteAlive>(Manager()->GetPlayer());
  player->SetVariable(12, String::New("hat"));
  ASSERT_TRUE(player->GetVariable(12));
  // The provider hands out the player's own object, not a copy with an equal value.
  EXPECT_TRUE(Same(variable->Value(), player->GetVariable(12)));
}

TEST_F(PlayerProviders, AChosenSpritesVariableWaitsForItsFirstWriteAndMustBeOfItsClass) {
  Boot();
  Settle(SceneCode::SHIP);
  const engine::TempContent content;
  // Two variables of one class are declared, so that a write to 13 can show that the provider for
  // 12 ignores it.
  DeclareSpriteVariables(content, {12, 13}, "orvanta|Orvanta.DataStructure.Int64");
  Step(2);
  const Ptr<SpriteAlive> player = As<SpriteAlive>(Manager()->GetPlayer());
  const Ptr<DataProvider> variable =
      AddBound("DPSpriteVariableForInt64", {{"sprite", player}, {"variableId", int64_t{12}}});
  EXPECT_FALSE(variable->Value());
  player->SetVariable(13, Int64::New(1));
  EXPECT_FALSE(variable->Value()) << "another id";
  player->SetVariable(12, Int64::New(5));
  ASSERT_TRUE(player->GetVariable(12));
  EXPECT_TRUE(Same(variable->Value(), player->GetVariable(12)));

  // Variable 12 holds an Int64 by now. Binding a String provider to it succeeds; the throw comes
  // when the value is read.
  const Ptr<DataProvider> mistyped =
      AddBound("DPSpriteVariableForString", {{"sprite", player}, {"variableId", int64_t{12}}});
  EXPECT_ANY_THROW(mistyped->Value()) << "a variable of another class is a configuration error";
}

}  // namespace
}  // namespace project
