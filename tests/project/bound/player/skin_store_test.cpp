/*
 * Checks the providers that list all skins, list the owned ones and tell whether one skin is
 * owned. The tests run logged in, with a skin container in the saved data; skins are added to it
 * in transactions on a worker, then digested and stepped so that the bound providers catch up.
 */
#include "orvanta/resource/resource.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/player_resource.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/player_look.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;

class SkinProviders : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(kWardrobeContent);
    (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::SKIN].set_capacity(10);
    // The login comes after the container's capacity is written to the saved data, so that the
    // container has room for the three skins that arrive below.
    LogIn();
    Step();
  }
};

TEST_F(SkinProviders, TheStoreListFiltersByPartInPlace) {
  const Ref<Int64> part = Int64::New(10003);
  const auto all = AddBound("DPAllSkinTidList");
  const auto heads = AddBound("DPAllSkinTidList", {{"dpPartFilter", Given(part)}});
  EXPECT_THAT(NumbersOf(all), ElementsAre(31, 32, 33, 34));
  EXPECT_THAT(NumbersOf(heads), ElementsAre(31, 33));
  // The list and its first element are kept to compare identities later: turning the filter off
  // with 0 must refill this same list and reuse the Int64 of skin 31, not build new ones.
  const Ref<Object> value = heads->Value(), first = Cast<ICollectionList>(value)->GetItem(0);
  part->SetValue(0);
  Step();
  EXPECT_THAT(NumbersOf(heads), ElementsAre(31, 32, 33, 34));
  EXPECT_TRUE(Same(heads->Value(), value) && Same(Cast<ICollectionList>(value)->GetItem(0), first)) << "in place";
}

TEST_F(SkinProviders, OwnedSkinsFollowTheSkinsThatArrive) {
  const Ref<Int64> skin = Int64::New(33);
  const auto owned = AddBound("DPIsSkinOwned", {{"dpSkinTid", Given(skin)}});
  const auto unset = AddBound("DPIsSkinOwned");
  const auto list = AddBound("DPOwnedSkinTidList");
  EXPECT_FALSE(Shown<Boolean>(owned));
  EXPECT_FALSE(Shown<Boolean>(unset));
  // Skin 32 is owned before any skin has arrived in the container, and it stays in each list
  // below.
  EXPECT_THAT(NumbersOf(list), ElementsAre(32));
  const struct {
    Tid skin;
    bool owned;
    std::vector<int64_t> list;
  } arrivals[] = {{34, false, {32, 34}}, {33, true, {32, 33, 34}}, {31, true, {31, 32, 33, 34}}};
  // The skins arrive as 34, 33, 31, yet the owned list stays in ascending order. The watched skin
  // is 33, so ownership turns true with the second arrival and stays so with the third.
  for (Uid uid = 1; const auto& [tid, isOwned, expected] : arrivals) {
    OnWorker([&] {
      TransactionScope transaction;
      ResourceManager::Instance()
          ->GetResourceContainer(ResourceContainerCode::SKIN)
          ->Resources()
          ->AddItem(Resource::New(uid++, tid, 1));
      transaction.Commit(false);
    });
    // The commit happens on the worker; the digest and the step after it are needed before the
    // providers are read here.
    Digest();
    Step();
    EXPECT_EQ(Shown<Boolean>(owned), isOwned) << tid;
    EXPECT_EQ(NumbersOf(list), expected) << tid;
  }
  // Now the question changes instead of the container: 32 never arrived, yet it is owned, in line
  // with the list.
  skin->SetValue(32);
  Step();
  EXPECT_TRUE(Shown<Boolean>(owned));
  EXPECT_FALSE(Shown<Boolean>(unset));
}

}  // namespace
}  // namespace project
