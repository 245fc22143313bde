/*
 * Raises a connection event on a second thread and checks that the provider's callback waits in
 * the thread manager until the main thread steps.
 */
#include <thread>

#include "orvanta/thread/thread_manager.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using ConnectionState = ScreenTest;

TEST_F(ConnectionState, AConnectionToldOnAnotherThreadIsReadOnTheMainThread) {
  const Ptr<DataProvider> connected = AddBound("DPNetworkConnected");
  EXPECT_FALSE(Shown<Boolean>(connected));
  std::thread([] { DataSyncManager::ConnectedChangedEvent(); }).join();
  // The thread has been joined, so its callback is already queued, and no step has run it yet.
  EXPECT_THAT(ThreadManager::Instance()->Waiting(),
              testing::Contains("callback DPNetworkConnected.OnConnectedChanged"));
  Step();
  EXPECT_THAT(ThreadManager::Instance()->Waiting(), testing::IsEmpty());
}

}  // namespace
}  // namespace project
