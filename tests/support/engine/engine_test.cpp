#include "support/engine/engine_test.h"

#include <chrono>
#include <thread>

#include "base/system/clock.h"
#include "engine/assets/load_queue.h"
#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "engine/frame/waiting.h"
#include "support/base/clean_slate.h"
#include "support/base/sandbox.h"

namespace engine {

void StepFrames(int count, double seconds) {
  for (; count > 0; --count) {
    Clock::Advance(seconds);
    Frame::Step();
  }
}

void StepSeconds(double seconds) { StepFrames(RoundToInt32(seconds / kTestFrameSeconds)); }

testing::AssertionResult StepUntil(const std::function<bool()>& condition, double realSecondsAllowed) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSecondsAllowed);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return testing::AssertionFailure() << "Timed out. " << Waiting::Report();
    StepFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return testing::AssertionSuccess();
}

ON_EACH_TEST(EngineWorld) {
  // What a test left queued, such as the release of a large scene's reading, would stand, its frame ahead of the
  // restarted count, before every load of the next.
  LoadQueue::Clear();
  Scene::UnloadAll();
  DestructionPasses::FreeDestroyedItems();
  Preferences::Close();
  ClearSandbox();
  Frame::Restart();
  Application::Restart();
}

EngineTest::EngineTest() {
  Clock::Freeze();
  Frame::ResetClock();
}

EngineTest::~EngineTest() {
  Scene::UnloadAll();
  DestructionPasses::FreeDestroyedItems();
}

}  // namespace engine
