/*
 * Checks that WorkerHandOffsDone holds without a thread manager and with an idle one, but not
 * while work queued by the worker awaits the main thread.
 */
#include "project/scene/scene_conditions.h"
#include "project/common.h"

#include "orvanta/thread/thread_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using SceneConditions = orvanta::RuntimeTest;

TEST_F(SceneConditions, HandOffsAreDoneOnceTheMainThreadHasRunWhatTheWorkerGaveIt) {
  EXPECT_TRUE(WorkerHandOffsDone()) << "no thread manager";
  Start();
  EXPECT_TRUE(WorkerHandOffsDone());
  int ran = 0;
  OnWorker([&] {
    ThreadManager::Instance()->DoInMainThread(
        nullptr, [&ran] { ++ran; }, orvanta::ProfilerTag::Of("SceneConditions.HandOff"));
  });
  // Must precede Step(), which runs the queued lambda and takes ran from 0 to 1.
  EXPECT_FALSE(WorkerHandOffsDone());
  Step();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(WorkerHandOffsDone());
}

}  // namespace
}  // namespace project
