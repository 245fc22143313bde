/*
 * Tests how DRTaskOverRetryOnFail repeats a refused request to complete a task. The fixture logs
 * in with task 7 already complete and clears the request log, so that later entries come from the
 * renderer. Each test step then answers requests through the catalogue and settles before
 * counting.
 */
#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "support/binding/binding_test.h"
#include "support/orvanta/memory_tasks.h"

namespace project {
namespace {

/// Task 7 started, with a server that the test answers.
class TaskOverRetry : public orvanta::TaskTest {
 protected:
  void SetUp() override {
    catalogue->hasServer = true;
    catalogue->rows[7] = {};
    singletons = {&TypeOf<BindingDriver>()};
    LogIn({orvanta::MakeTask(7)});
    // With no counters it is complete at once.
    ASSERT_EQ(catalogue->requests, std::vector<std::string>{"Complete 7/0"});
    catalogue->reply(true);
    Settle();
    catalogue->requests.clear();
  }

  /// Refuses each request as it comes, and says how many came.
  size_t RefuseAll() {
    // The size is read again on each pass, because a refusal can bring a further request. The loop
    // ends when a refusal brings none.
    for (size_t answered = 0; answered < catalogue->requests.size(); ++answered) {
      catalogue->reply(false);
      Settle();
    }
    return std::exchange(catalogue->requests, {}).size();
  }
};

TEST_F(TaskOverRetry, SixAttemptsThenNoneUntilTheNextLoginThenSixMore) {
  const Ptr<DataRenderer> over =
      AddBound<DataRenderer>("Tarnwick.DataRenderer.DRTaskOverRetryOnFail", {{"dataProvider", Given(Int64::New(7))}});
  over->Do();
  Settle();
  // One first attempt and 5 retries make 6.
  EXPECT_EQ(RefuseAll(), 6u) << "the default 5 retries";
  StepSeconds(1);
  Settle();
  EXPECT_TRUE(catalogue->requests.empty()) << "given up until a login";

  DataSyncManager::LoginSuccessEvent.Raise();
  Settle();
  EXPECT_EQ(RefuseAll(), 6u) << "a new series, once";

  DataSyncManager::LoginSuccessEvent.Raise();
  Settle();
  ASSERT_EQ(catalogue->requests.size(), 1u);
  // The accepted request ends the series, so the login raised after it must bring no request.
  catalogue->reply(true);
  Settle();
  catalogue->requests.clear();
  DataSyncManager::LoginSuccessEvent.Raise();
  Settle();
  EXPECT_TRUE(catalogue->requests.empty()) << "done once it is over";
}

}  // namespace
}  // namespace project
