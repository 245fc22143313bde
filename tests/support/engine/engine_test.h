#pragma once

#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "support/base/log_capture.h"

namespace engine {

inline constexpr double kTestFrameSeconds = 1.0 / 50;

/// Steps frames, moving the clock on by `seconds` before each.
void StepFrames(int count = 1, double seconds = kTestFrameSeconds);
void StepSeconds(double seconds);
/// Steps frames until the condition holds, giving other threads real time to work. A failure lists what is waiting.
/// The workers that yield to the frame get a small share of a machine busier than it has cores: a build of a second
/// may take the most of a minute there.
[[nodiscard]] testing::AssertionResult StepUntil(const std::function<bool()>& condition,
                                                 double realSecondsAllowed = 60);

/// A frozen clock and a captured log. Every object is destroyed when the test ends.
class EngineTest : public testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  LogCapture log;
};

}  // namespace engine
