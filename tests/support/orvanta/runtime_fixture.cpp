#include "support/orvanta/runtime_fixture.h"

#include <future>

#include "base/system/clock.h"
#include "base/text/text.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

constexpr auto kGiveUpAfter = 30s;
/// Bounded, since an item may post itself again for ever, or wait for the test.
constexpr auto kWorkerTurn = 250ms;
/// A wait that takes more frames than this is probably for another thread: leave the processor to it.
constexpr int kUnpacedFrames = 200;

}  // namespace

RuntimeTest::RuntimeTest() { Clock::Freeze(); }

RuntimeTest::~RuntimeTest() {
  Stop();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "errors were logged that the test did not take";
}

void RuntimeTest::TearDown() { Stop(); }

void RuntimeTest::Start(const std::vector<const TypeInfo*>& singletons) {
  SingletonManager::CreateModule<ThreadManager>();
  for (const TypeInfo* type : singletons) SingletonManager::CreateModule(*type);
  SingletonManager::Initialize();
}

void RuntimeTest::Stop() { SingletonManager::ReleaseAll(); }

void RuntimeTest::RunOnWorker(const std::function<void()>& function) {
  std::exception_ptr error;
  const auto over = std::make_shared<std::promise<void>>();
  const auto run = [&] {
    try {
      function();
    } catch (...) {
      error = std::current_exception();
    }
  };
  // A second item reports the end, so that the handlers of WorkDoOverEvent have run by then.
  ThreadManager::Instance()->Do(nullptr, run, "RuntimeTest.OnWorker");
  ThreadManager::Instance()->Do(nullptr, [over] { over->set_value(); }, "RuntimeTest.OnWorker");
  over->get_future().wait();
  if (error) std::rethrow_exception(error);
}

void RuntimeTest::StepFrame(double seconds) {
  if (Ptr<ThreadManager> threads = ThreadManager::Instance()) threads->WaitForWorker(kWorkerTurn);
  Clock::Advance(seconds);
  Guarded([&] { SingletonManager::Update(seconds, seconds); });
  Guarded([&] { SingletonManager::LateUpdate(seconds, seconds); });
}

void RuntimeTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) StepFrame(kFrameSeconds);
}

void RuntimeTest::StepSeconds(double seconds) { Step(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6))); }

void RuntimeTest::Settle(std::source_location where) {
  Step();
  StepUntil([this] { return Waiting().empty(); }, where);
}

void RuntimeTest::StepUntil(const Condition& condition, std::source_location where) {
  RunUntil(condition, kFrameSeconds, where);
}

void RuntimeTest::WaitUntil(const Condition& condition, std::source_location where) { RunUntil(condition, 0, where); }

void RuntimeTest::RunUntil(const Condition& condition, double frameSeconds, std::source_location where) {
  const auto deadline = std::chrono::steady_clock::now() + kGiveUpAfter;
  for (int frame = 0; !condition(); ++frame) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE_AT(where.file_name(), where.line()) << "Still waiting:\n  " << Join(Waiting(), "\n  ");
      throw Error("The test gave up waiting");
    }
    if (frame > kUnpacedFrames) std::this_thread::sleep_for(1ms);
    StepFrame(frameSeconds);
  }
}

std::vector<std::string> RuntimeTest::Waiting() const {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return threads ? threads->Waiting() : std::vector<std::string>();
}

std::vector<std::string> RuntimeTest::TakeErrors() {
  std::vector<std::string> errors = log.Errors();
  log.Clear();
  return errors;
}

}  // namespace orvanta
