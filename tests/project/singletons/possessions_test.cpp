#include "engine/device/preferences.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/singletons/player_resource.h"
#include "project/singletons/storage.h"
#include "support/base/heard_events.h"
#include "support/project/game_resources.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;

TEST_F(SingletonTest, BackpackTotalsReportAStacksOwnCountsOnAChangeAndTotalsWhenStacksComeOrGo) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 7
)");
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  for (const auto& [uid, count] : {std::pair(1, 5), {2, 3}}) {
    pb::resource& stack = *backpack.add_resources();
    stack.set_uid(uid), stack.set_tid(7), stack.set_count(count);
  }
  base::Hear(PlayerResource::OnResourceCountChangedForTid, [this](PlayerResource::ResourceChangeInfoForTid change) {
    heard.push_back(Format("{0}: {1} -> {2}", change.Tid, change.OldCount, change.NewCount));
  });
  LogIn();
  Step();
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 8);

  const auto change = [this](const std::function<void(List<Resource>&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*ResourceManager::Instance()->GetResourceContainer(1)->Resources());
      transaction.Commit(false);
    });
    Digest();
  };
  change([](List<Resource>& stacks) { stacks.GetItem(0)->SetCount(7); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 10);
  change([](List<Resource>& stacks) { stacks.DelItem(1); });
  EXPECT_EQ(PlayerResource::ResourceTidCountMap().GetOr(7), 7);
  EXPECT_THAT(Heard(), ElementsAre("7: 5 -> 7", "7: 10 -> 7"));
}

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
    Tid answer = -1;
    EXPECT_EQ(ResourceStar::TryGetBaseStarResTid(resource, answer), found) << resource;
    EXPECT_EQ(answer, base) << resource;
  }
}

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
  EXPECT_THAT(Storage::AllStorageList(), ElementsAre(2));
  const struct {
    Tid container;
    const char* alias;
    bool accepted;
  } cases[] = {{2, "🐟👍🏽", true}, {2, "🐟🌽🐟", false}, {2, "a", false},
               {404, "🐟", false},  {1, "", true},        {2, "🌽", true}};
  for (const auto& [container, alias, accepted] : cases)
    EXPECT_EQ(Storage::SetAlias(container, alias), accepted) << alias;
  EXPECT_THAT(Heard(), ElementsAre("alias 2 🐟👍🏽", "alias 1 ", "alias 2 🌽"));
  EXPECT_EQ(Preferences::GetString(Storage::kAliasMapPrefsKey), R"({"2":"🌽"})");
  EXPECT_EQ(Storage::GetAlias(2), "🌽");
  EXPECT_EQ(Storage::GetIcon(2), "");
}

}  // namespace
}  // namespace project
