/*
 * Runs InstallGameServices once per authority and checks which host interfaces it leaves
 * registered. The managers' external actions must exist both times, but they report a server, and
 * a requester is registered, only under Authority::Server. The registrations are static, so the
 * fixture clears them before and after the test and the loop clears them between rounds.
 */
#include "rules/initialize/game_services.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/common.h"
#include "rules/talk/talk_manager.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/requester.h"

namespace rules {
namespace {

class GameServices : public testing::Test {
 protected:
  GameServices() { Forget(); }
  ~GameServices() override { Forget(); }

  static void Forget() {
    ForgetExternalActions();
    ResourceManager::SetExternalAction(nullptr);
    TaskManager::SetExternalAction(nullptr);
    TaskCounterManager::SetExternalAction(nullptr);
    TalkManager::ExternalAction = nullptr;
  }
};

TEST_F(GameServices, OnlyAClientOfAServerAsksItAndLeavesItTheLastWord) {
  for (const Authority authority : {Authority::Server, Authority::ThisProcess}) {
    // Without this, the requester of the first round could still be found in the second, where
    // none is expected.
    Forget();
    InstallGameServices(authority);
    const bool served = authority == Authority::Server;
    SCOPED_TRACE(served ? "a client" : "this process");
    // Fatal on failure, since the lines below dereference three of these pointers.
    ASSERT_TRUE(ResourceManager::ExternalAction() && TaskManager::ExternalAction() &&
                TaskCounterManager::ExternalAction() && TalkManager::ExternalAction);
    EXPECT_EQ(ResourceManager::ExternalAction()->HasServer(), served);
    EXPECT_EQ(TaskManager::ExternalAction()->HasServer(), served);
    EXPECT_EQ(TaskCounterManager::ExternalAction()->HasServer(), served);
    EXPECT_EQ(GetExternalAction<IRequester>() != nullptr, served);
    // The runtime's other hosts serve either way.
    EXPECT_TRUE(GetExternalAction<IBuff>() && GetExternalAction<ICodec>() && GetExternalAction<IDataPersistent>() &&
                GetExternalAction<IErrorHandler>() && GetExternalAction<IResource>() && GetExternalAction<ITable>());
  }
}

}  // namespace
}  // namespace rules
