/*
 * Checks what the player's possessions report: totals by resource, star chains, storage aliases
 * and unlocks, skins and gear. A test that needs a player loads a small set of tables with
 * StartSingletons, puts what the player already holds into `saved`, subscribes, and only then
 * calls LogIn and Step. Later edits to the player's resources run on the worker inside a
 * TransactionScope, and Digest follows the commit before anything is asserted. Heard() hands over
 * the lines gathered since its last call, so an expectation covers just the steps made since then.
 */
#include "engine/device/preferences.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "project/singletons/player_resource.h"
#include "project/singletons/storage.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/base/heard_events.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_resources.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The event carries two kinds of numbers. When a stack's count changes, it gives that stack's old
// and new count; when a stack is added or removed, it gives the old and new total for the tid. A
// listener therefore can't treat NewCount as the total without reading ResourceTidCountMap.
TEST_F(SingletonTest, BackpackTotalsReportAStacksOwnCountsOnAChangeAndTotalsWhenStacksComeOrGo) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 7
)");
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  // Only the first element names std::pair. The list's type is deduced from it, which lets the
  // second be written as bare braces.
  for (const auto& [uid, count] : {std::pair(1, 5), {2, 3}}) {
    pb::resource& stack = *backpack.add_resources();
    stack.set_uid(uid), stack.set_tid(7), stack.set_count(count);
  }
  // Subscribed before the login on purpose: the first line expected below is 5 -> 7, which also
  // shows that building the first total of 8 raises no event.
  base::Hear(PlayerResource::OnResourceCountChangedForTid, [this](PlayerResource::ResourceChangeInfoForTid change) {
    heard.push_back(Format("{0}: {1} -> {2}", change.Tid, change.OldCount, change.NewCount));
  });
  LogIn();
  Step();
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 8);

  // The edit and its commit run together on the worker, and Digest comes after them. The total is
  // read only once Digest has returned.
  const auto change = [this](const std::function<void(List<Resource>&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*ResourceManager::Instance()->GetResourceContainer(1)->Resources());
      transaction.Commit(false);
    });
    Digest();
  };
  // The stack of 5 becomes 7, so the total goes from 8 to 10, yet the event says 5 -> 7.
  change([](List<Resource>& stacks) { stacks.GetItem(0)->SetCount(7); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 10);
  // Removing the stack of 3 is told as totals, 10 -> 7.
  change([](List<Resource>& stacks) { stacks.DelItem(1); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 7);
  change([](List<Resource>& stacks) { stacks.DelItem(0); });
  // Contains is asked here because GetOr would give 0 for a missing entry as well as for an entry
  // of 0.
  EXPECT_FALSE(PlayerResource::ResourceTidCountMap().Contains(7)) << "the last stack took the total with it";
  EXPECT_THAT(Heard(), ElementsAre("7: 5 -> 7", "7: 10 -> 7", "7: 7 -> 0"));
}

// A stack that comes into the backpack after the login adds to its total, and its own counts are followed from then.
TEST_F(SingletonTest, AStackThatComesLaterAddsToTheTotalAndIsFollowed) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 7
)");
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  pb::resource& held = *backpack.add_resources();
  held.set_uid(1), held.set_tid(7), held.set_count(5);
  base::Hear(PlayerResource::OnResourceCountChangedForTid, [this](PlayerResource::ResourceChangeInfoForTid change) {
    heard.push_back(Format("{0}: {1} -> {2}", change.Tid, change.OldCount, change.NewCount));
  });
  LogIn();
  Step();
  const auto change = [this](const std::function<void(List<Resource>&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*ResourceManager::Instance()->GetResourceContainer(1)->Resources());
      transaction.Commit(false);
    });
    Digest();
  };
  // The arguments are uid, tid and count. The new stack of 4 joins the held 5, so the totals 5 ->
  // 9 are announced.
  change([](List<Resource>& stacks) { stacks.AddItem(Resource::New(2, 7, 4)); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 9);
  // Index 1 is the stack just added. Its own counts 4 -> 1 are announced and the total drops by 3,
  // from 9 to 6, which shows that it is followed like one held at the login.
  change([](List<Resource>& stacks) { stacks.GetItem(1)->SetCount(1); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 6);
  EXPECT_THAT(Heard(), ElementsAre("7: 5 -> 9", "7: 4 -> 1"));
}

// From 3 the walk goes to 2 and then to 1, whose previous_star_res of 0 marks the base. 10 and 11
// point at each other, so the walk from 10 comes back to its start and answers 10 instead of
// looping. No login is made, since the answer rests on the table alone. The first case is asked
// again at the end to show that the lookups between don't change its answer.
TEST_F(SingletonTest, AStarChainLeadsToItsBaseAndACycleEndsTheWalk) {
  StartSingletons(R"(
table ResourceStarInfoTable
  1  previous_star_res=0
  2  previous_star_res=1
  3  previous_star_res=2
  10  previous_star_res=11
  11  previous_star_res=10
)");
  const struct {
    Tid resource;
    bool found;
    Tid base;
  } cases[] = {{3, true, 1}, {2, true, 1}, {1, true, 1}, {10, true, 10}, {404, false, 0}, {3, true, 1}};
  for (const auto& [resource, found, base] : cases) {
    // Starting from -1 shows that the call writes its out parameter even when it fails: for 404 it
    // returns false and leaves 0 behind.
    Tid answer = -1;
    EXPECT_EQ(ResourceStar::TryGetBaseStarResTid(resource, answer), found) << resource;
    EXPECT_EQ(answer, base) << resource;
  }
}

// The string list gives the symbols allowed and the integer gives the greatest length, here 2.
// Length is counted in whole symbols: the thumb with a skin tone is two code points but counts as
// one, so fish plus thumb fits, while three symbols don't. The letter "a" fails because it isn't
// on the list, and 404 because there is no such container.
TEST_F(SingletonTest, AnAliasIsOnlyConfiguredEmojiUpToTheLengthAndIsKeptOnTheDevice) {
  StartSingletons(std::string(kInventoryContent) + R"(
table PlayerCustomContentStringListConfigTable
  100001001  string_list=["🐟", "🌽", "👍🏽"]
table PlayerCustomContentInt64ConfigTable
  100001001  int_value=2
)");
  Hear(Storage::OnAliasChanged, "alias");
  LogIn();
  Step();
  // Only container 2 is listed as a storage, yet SetAlias below also accepts container 1, so being
  // listed is not what SetAlias asks for.
  EXPECT_THAT(Storage::AllStorageList(), ElementsAre(2));
  const struct {
    Tid container;
    const char* alias;
    bool accepted;
  } cases[] = {{2, "🐟👍🏽", true}, {2, "🐟🌽🐟", false}, {2, "a", false},
               {404, "🐟", false},  {1, "", true},        {2, "🌽", true}};
  for (const auto& [container, alias, accepted] : cases)
    EXPECT_EQ(Storage::SetAlias(container, alias), accepted) << alias;
  // Three of the six calls are accepted and just those raise the event; a refused alias leaves no
  // trace.
  EXPECT_THAT(Heard(), ElementsAre("alias 2 🐟👍🏽", "alias 1 ", "alias 2 🌽"));
  // The record is a JSON object with the container's tid as a string key. The second alias for 2
  // has replaced the first.
  EXPECT_EQ(Preferences::GetString(Storage::kAliasMapPrefsKey), R"({"2":"🌽"})");
  EXPECT_EQ(Storage::GetAlias(2), "🌽");
  EXPECT_EQ(Storage::GetIcon(2), "");
}

// Quotes, backslashes and control characters in an alias are escaped in the record, so that it reads back whole.
TEST_F(SingletonTest, AnAliasOfQuotesBackslashesAndControlsReadsBackAsItWasSet) {
  // The limit is 4 because the alias below has exactly four symbols: a quote, a backslash, a
  // newline and a fish. Each must also stand in the list to be accepted.
  StartSingletons(std::string(kInventoryContent) + R"(
table PlayerCustomContentStringListConfigTable
  100001001  string_list=["\"", "\\", "\n", "🐟"]
table PlayerCustomContentInt64ConfigTable
  100001001  int_value=4
)");
  LogIn();
  Step();
  const std::string alias = "\"\\\n🐟";
  ASSERT_TRUE(Storage::SetAlias(2, alias));
  EXPECT_EQ(Preferences::GetString(Storage::kAliasMapPrefsKey), "{\"2\":\"\\\"\\\\\\u000a🐟\"}");
  // Rederive makes the storage build its state again, so the next line tests reading the record
  // and not just the value SetAlias left in memory.
  Storage::Instance()->Rederive();
  EXPECT_EQ(Storage::GetAlias(2), alias);
}

// The record is read member by member: a damaged one keeps what came before the damage.
TEST_F(SingletonTest, AnAliasRecordThatBreaksOffKeepsTheMembersReadBeforeTheBreak) {
  StartSingletons(kInventoryContent);
  // The damage here is the repeated key 3. Reading stops at the second one, so the first value for
  // 3 stays and 4, which comes after it, is lost. The record is put in place before the login,
  // since the aliases are expected right after it.
  Preferences::SetString(Storage::kAliasMapPrefsKey, R"({"2":"🌽","3":"🐟","3":"👍🏽","4":"🐟"})");
  LogIn();
  Step();
  EXPECT_EQ(Storage::GetAlias(2), "🌽");
  EXPECT_EQ(Storage::GetAlias(3), "🐟");
  EXPECT_EQ(Storage::GetAlias(4), "");
}

TEST_F(SingletonTest, AnAliasRecordCutShortKeepsItsWholeMembers) {
  StartSingletons(kInventoryContent);
  // The text ends after the key 4 and its colon. That member has no value and is dropped, while
  // the two whole members before it are kept.
  Preferences::SetString(Storage::kAliasMapPrefsKey, R"({"2":"🌽","3":"🐟","4":)");
  LogIn();
  Step();
  EXPECT_EQ(Storage::GetAlias(2), "🌽");
  EXPECT_EQ(Storage::GetAlias(3), "🐟");
  EXPECT_EQ(Storage::GetAlias(4), "");
}

// A stack whose count falls to 0 stays in its container but no longer holds up the total. The
// entry goes once the sum is 0, even with empty stacks still lying there, and comes back when one
// of them is filled again.
TEST_F(SingletonTest, ATotalThatFallsToNothingGoesAndTheUnlockedListIsHeardFromItsFirstSight) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 7
)");
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  for (const auto& [uid, count] : {std::pair(1, 2), {2, 3}}) {
    pb::resource& stack = *backpack.add_resources();
    stack.set_uid(uid), stack.set_tid(7), stack.set_count(count);
  }
  const Subscription hearing =
      PlayerResource::OnResourceCountChangedForTid.Subscribe([this](PlayerResource::ResourceChangeInfoForTid change) {
        heard.push_back(Format("{0}: {1} -> {2}", change.Tid, change.OldCount, change.NewCount));
      });
  Hear(PlayerResource::OnUnlockResTidAdd, "unlocked");
  LogIn();
  Step();
  // Takes an edit without arguments, unlike the helpers in the tests above, because the last two
  // cases change a dynamic property and not the stacks.
  const auto onLogic = [this](const std::function<void()>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit();
      transaction.Commit(false);
    });
    Digest();
  };
  // A function rather than a stored list, so the container is looked up inside the edit, on the
  // worker, each time.
  const auto stacks = [] { return ResourceManager::Instance()->GetResourceContainer(1)->Resources(); };
  // The cases build on one another, so their order matters. From 3 + 2 the total falls to 2, then
  // to nothing; deleting one empty stack changes nothing; filling the other gives 4. The last two
  // cases leave the stacks alone, so the total stays at 4 while the unlocked list is tested.
  const struct {
    std::function<void()> edit;
    std::vector<std::string> heard;
    int64_t total;  // 0: no entry
  } cases[] = {
      // The container lists the stacks as 3 and 2.
      {[&] { stacks()->GetItem(0)->SetCount(0); }, {"7: 3 -> 0"}, 2},  // a stack's own counts
      {[&] { stacks()->GetItem(1)->SetCount(0); }, {"7: 2 -> 0"}, 0},
      {[&] { stacks()->DelItem(1); }, {}, 0},  // no entry, no event
      {[&] { stacks()->GetItem(0)->SetCount(4); }, {"7: 0 -> 4"}, 4},
      {[&] {
         // The property did not exist at the login. Setting a whole list for the first time
         // announces each of its elements, not just those added later.
         TarnwickManager::Instance()->GetDynamicProperties()->SetItem(logic::DynamicPropertyCode::G_UNLOCKED_RESOURCES,
                                                                      List<Int64>::New(std::vector<int64_t>{5, 6}));
       },
       {"unlocked 5", "unlocked 6"},
       4},
      {[] {
         // 6 is already in the list and is still announced again: additions are passed on without
         // a check for duplicates.
         TarnwickManager::Instance()
             ->GetDynamicProperty<List<Int64>>(logic::DynamicPropertyCode::G_UNLOCKED_RESOURCES)
             ->AddItem(Int64::New(6));
       },
       {"unlocked 6"},
       4},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("change {0}", i));
    onLogic(cases[i].edit);
    EXPECT_EQ(Heard(), cases[i].heard);
    EXPECT_EQ(PlayerResource::ResourceTidCountMap().Contains(7), cases[i].total != 0);
    EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), cases[i].total);
  }
}

// Container 2 is the warehouse and opens when its task is over; a ship's container opens once the
// ship is undamaged. An opened storage stays open, even if the ship is damaged again.
TEST_F(SingletonTest, StoragesAreTheWarehouseAndModuleShipsSortedAtTheLoginAndUnlockedOnceWhole) {
  StartSingletons(R"(
entity Ship = 7809
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  2
  10
  20
  30
  40
  50
  60
table ShipModuleStorageTable
  801
  802
table ShipInfoTable
  801  icon="hold"
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1500000003
)");
  using Prop = logic::DynamicPropertyCode;
  // Builds an undamaged or damaged ship that names its container. Ship tid 801 has an icon in
  // ShipInfoTable and 802 has no row there, which is what the two GetIcon checks rely on.
  const auto ship = [](Uid uid, Tid ship, Tid container, bool damaged) {
    return EntityMessage(uid, EntityCodeCode::SHIP,
                         {{Prop::F_SHIP_TID, Int64::New(ship)},
                          {Prop::F_SHIP_RESOURCE_CONTAINER, Int64::New(container)},
                          {Prop::SHIP_DAMAGE_STATE, Boolean::New(damaged)}});
  };
  (*saved.logic.mutable_entity_map())[3] = ship(3, 801, 30, false);
  (*saved.logic.mutable_entity_map())[4] = ship(4, 801, 20, false);
  (*saved.logic.mutable_entity_map())[5] = ship(5, 802, 40, true);
  // The warehouse task is running but not over, so container 2 is listed as a storage and still
  // locked.
  Held(TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE, kStart);
  Hear(Storage::OnStorageUnlocked, "unlocked");
  LogIn();
  Step();
  // 20 and 30 are already open at this point. What is open at the login is not announced.
  EXPECT_THAT(Heard(), IsEmpty());
  // Entity 3 brings 30 and entity 4 brings 20, so this order comes from sorting by container and
  // not from the order of the ships.
  EXPECT_THAT(Storage::AllStorageList(), ElementsAre(2, 20, 30, 40));
  EXPECT_THAT(Storage::UnlockedStorageList(), ElementsAre(20, 30)) << "the warehouse is locked, 40 is damaged";
  EXPECT_EQ(Storage::GetIcon(30), "hold");
  EXPECT_EQ(Storage::GetIcon(40), "") << "a ship without an icon";

  // Works both ways despite its name: true damages the ship, false repairs it.
  const auto repair = [this](Uid uid, bool damaged) {
    OnWorker([&] {
      TransactionScope transaction;
      TarnwickManager::Instance()
          ->GetEntity(uid)
          ->GetDynamicProperty<Boolean>(Prop::SHIP_DAMAGE_STATE)
          ->SetValue(damaged);
      transaction.Commit(false);
    });
    Digest();
  };
  // Each case starts from the state the one before it left. A newly opened storage is put in its
  // sorted place: 10 lands between 2 and 20. Damaging and repairing ship 5 a second time announces
  // nothing, because 40 was never taken off the list.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
    std::vector<Tid> unlocked;
  } cases[] = {
      {[this] { Push(TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE, kOver); }, {"unlocked 2"}, {2, 20, 30}},
      {[&] { PushEntity(ship(6, 802, 10, false)); }, {"unlocked 10"}, {2, 10, 20, 30}},
      {[&] { repair(5, false); }, {"unlocked 40"}, {2, 10, 20, 30, 40}},
      {[&] { repair(5, true), repair(5, false); }, {}, {2, 10, 20, 30, 40}},
      // A ship that comes without its container is a storage once the container arrives.
      {[&] {
         // This ship has a tid but no container property yet, so nothing can be listed for it
         // until the transaction below sets 60.
         PushEntity(EntityMessage(7, EntityCodeCode::SHIP, {{Prop::F_SHIP_TID, Int64::New(802)}}));
         OnWorker([&] {
           TransactionScope transaction;
           TarnwickManager::Instance()->GetEntity(7)->DynamicPropertyMap()->SetItem(Prop::F_SHIP_RESOURCE_CONTAINER,
                                                                                    Int64::New(60));
           transaction.Commit(false);
         });
         Digest();
       },
       {"unlocked 60"},
       {2, 10, 20, 30, 40, 60}},
      {[&] {
         // The uid must be in the set before the entity arrives, because that is how ship 9 is
         // known to belong to another player and its container 50 is passed over.
         OtherPlayerDisplayManager::EntityUidSet.Add(9);
         PushEntity(ship(9, 802, 50, false));
       },
       {},
       {2, 10, 20, 30, 40, 60}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("change {0}", i));
    cases[i].act();
    EXPECT_EQ(Heard(), cases[i].heard);
    EXPECT_EQ(Storage::UnlockedStorageList(), cases[i].unlocked);
  }
  // The full list is sorted only at the login, giving 2, 20, 30, 40. After that 10 and 60 are
  // added in order of arrival, unlike the unlocked list, which stays sorted.
  EXPECT_THAT(Storage::AllStorageList(), ElementsAre(2, 20, 30, 40, 10, 60)) << "a later one goes at the end";
  EXPECT_FALSE(Storage::IsStorage(50)) << "another player's ship";
  Storage::Instance()->Rederive();
  const std::vector<Tid>& again = Storage::UnlockedStorageList();
  // In a sorted list equal values stand side by side, so finding no equal neighbours proves that
  // no storage is listed twice.
  EXPECT_TRUE(std::ranges::is_sorted(again) && std::ranges::adjacent_find(again) == again.end())
      << "derived again, each storage once";
  EXPECT_THAT(again, testing::IsSupersetOf({2, 10, 20, 30, 40}));
  // The set is static, so uid 9 is taken out here rather than left for a later test.
  OtherPlayerDisplayManager::EntityUidSet.Clear();
}

// A skin counts as owned either by its is_default_unlock flag or by a stack in container 1002, and
// only the change from not owned to owned is announced. Gear needs two things at once: the
// CULTIVATE_GEAR type and arrival in container 1001.
TEST_F(SingletonTest, OnlySkinsNotYetOwnedAndGearInTheCultivationAreAnnounced) {
  StartSingletons(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=10
  1
  1001
  1002
table ResourceTable  db_type=2
  5
  6
  7
  8  type=[ResourceTypeCode.CULTIVATE_GEAR]
table SkinStoreTable
  5  is_default_unlock=true
  6
)");
  pb::resource_container& skins = (*saved.resources.mutable_resource_container_map())[1002];
  skins.set_capacity(10);
  pb::resource& held = *skins.add_resources();
  held.set_uid(1), held.set_tid(7), held.set_count(1);
  Hear(Skin::OnSkinAdded, "skin");
  const Subscription gear = Cultivation::OnNewGearGet.Subscribe(
      [this](Ptr<Resource> stack) { heard.push_back(Format("gear {0}", stack->Tid())); });
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  // 5 is owned by its flag and 7 by the stack held at the login; 6 has neither.
  EXPECT_TRUE(Skin::IsSkinOwned(5) && Skin::IsSkinOwned(7) && !Skin::IsSkinOwned(6));

  // Returns the action instead of doing it, so that it can stand in the table of cases. The uid
  // and tid are captured by value because the action runs after this call has returned.
  const auto take = [this](Uid uid, Tid tid) {
    return [this, uid, tid] {
      OnWorker([&] {
        TransactionScope transaction;
        ResourceManager::Instance()->GetResourceContainer(1002)->Resources()->AddItem(Resource::New(uid, tid, 1));
        transaction.Commit(false);
      });
      Digest();
    };
  };
  // Raises the arrival event directly and puts nothing into a container, so only the listeners'
  // own filter is tested.
  const auto arrive = [](Tid container, Tid tid) {
    return [container, tid] { TaskHandleAutoComplete::ResourceAddEvent.Raise(container, Resource::New(90, tid, 1)); };
  };
  // The second stack of 6 is silent because the first already made the skin owned. Resource 8 in
  // container 1 fails on the container, and resource 7 in 1001 fails on the type.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      {take(2, 5), {}},  // owned from the start
      {take(3, 6), {"skin 6"}}, {take(4, 6), {}},      {arrive(1001, 8), {"gear 8"}},
      {arrive(1, 8), {}},       {arrive(1001, 7), {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    cases[i].act();
    EXPECT_EQ(Heard(), cases[i].heard) << i;
  }
}

TEST_F(SingletonTest, SkinsAreFollowedOnceTheirContainerComesAfterTheLogin) {
  StartSingletons(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=10
  1
  1002
table ResourceTable  db_type=2
  6
table SkinStoreTable
  6
)");
  Hear(Skin::OnSkinAdded, "skin");
  LogIn();
  Step();
  // Makes sure the premise holds: the skin container must not exist yet, or the test would only
  // repeat the ordinary login case. The pointer is turned into a bool on the worker, so just the
  // answer leaves it.
  ASSERT_FALSE(OnWorker([] { return static_cast<bool>(ResourceManager::Instance()->GetResourceContainer(1002)); }));
  // The container is unlocked in one transaction and the skin added in another, with a Digest
  // between them. The skin is thus a change to a container already there, and is heard only if the
  // container began to be followed when it appeared.
  OnWorker([] {
    TransactionScope transaction;
    ResourceManager::Instance()->UnlockContainer(1, 10, true);
    ResourceManager::Instance()->UnlockContainer(1002, 10, true);
    transaction.Commit(false);
  });
  Digest();
  OnWorker([] {
    TransactionScope transaction;
    ResourceManager::Instance()->GetResourceContainer(1002)->Resources()->AddItem(Resource::New(3, 6, 1));
    transaction.Commit(false);
  });
  Digest();
  EXPECT_EQ(Heard(), std::vector<std::string>{"skin 6"});
  EXPECT_TRUE(Skin::IsSkinOwned(6));
}

}  // namespace
}  // namespace project
