#include "orvanta/base/singleton_manager.h"
#include "project/common.h"
#include "project/singletons/island.h"
#include "project/singletons/state_singleton.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// Every game-state singleton, with no table rows and nothing held: it waits for the login, derives, follows a
/// reconnect and shuts down, and logs nothing.
TEST_F(SingletonTest, EverySingletonDerivesFromNothingAndShutsDownQuietly) {
  ASSERT_FALSE(StateSingletons().empty());
  StartSingletons("");
  Step(2);
  LogIn();
  Step(2);
  for (const Ref<Singleton>& singleton : SingletonManager::Singletons()) {
    if (const auto* state = dynamic_cast<const StateSingletonCore*>(singleton.Get())) {
      EXPECT_TRUE(state->Derived()) << singleton->GetTypeInfo().FullName();
    }
  }
  Reconnect();
  Stop();
  EXPECT_TRUE(TakeErrors().empty());
}

// A login with no entity yet is not enough for what derives from the island's entities: the first one that arrives is.
TEST_F(SingletonTest, TheIslandDerivesOnceTheLogicHoldsAnEntity) {
  StartSingletons("");
  saved.logic.mutable_entity_map()->clear();
  LogInUnsettled();
  Step(2);
  ASSERT_TRUE(Island::Instance());
  EXPECT_FALSE(Island::Instance()->Derived());
  PushEntity(EntityMessage(kBaseUid, EntityCodeCode::BASE));
  Step(2);
  EXPECT_TRUE(Island::Instance()->Derived());
}

}  // namespace
}  // namespace project
