#include "support/orvanta/runtime_fixture.h"

#include <ctime>
#include <future>

#include "engine/frame/waiting.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "support/base/clean_slate.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

/// A wait that passes this many frames, or keeps the process's threads busy for this long, without coming true is
/// stuck. Both count only what the process did: a busy machine that does not run it for a while moves neither.
constexpr int kGiveUpFrames = 20'000;
constexpr double kGiveUpProcessorSeconds = 30;
/// A wait that takes more frames than this is probably for another thread: leave the processor to it.
constexpr int kUnpacedFrames = 200;

/// Stands in for the game's entry component.
class FrameDriver : public Component {
  REFLECTED(FrameDriver);

  void OnCreated() override { RoutineUtility::Init(this); }
  void OnUpdate() override { SingletonManager::Update(Frame::Delta(), Frame::UnscaledDelta()); }
  void OnLateUpdate() override { SingletonManager::LateUpdate(Frame::Delta(), Frame::UnscaledDelta()); }
};

/// A test that ended early may have left its managers running, and calls queued for frames later, which would hold
/// the last test's managers and keep the next one waiting. The game installs the rules of its inventory and tasks once
/// a process; a test installs its own, and the next test starts, as a process does, with none, and with no current
/// scene.
ON_EACH_TEST(RuntimeWorld) {
  Scene::UnloadAll();
  SingletonManager::ReleaseAll();
  AssetManager::ForgetCurrentScene();
  RoutineUtility::Restart();
  ResourceManager::SetExternalAction(nullptr);
  TaskManager::SetExternalAction(nullptr);
  TaskCounterManager::SetExternalAction(nullptr);
}

/// What all the process's threads have run so far.
double ProcessorSeconds() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

RuntimeTest::RuntimeTest() : m_GiveUpFrames(kGiveUpFrames), m_GiveUpProcessorSeconds(kGiveUpProcessorSeconds) {}

RuntimeTest::~RuntimeTest() {
  Stop();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "errors were logged that the test did not take";
}

void RuntimeTest::TearDown() { Stop(); }

void RuntimeTest::Start(const std::vector<const TypeInfo*>& singletons) { StartWith(singletons, /*threads=*/true); }

void RuntimeTest::StartWithoutThreads(const std::vector<const TypeInfo*>& singletons) {
  StartWith(singletons, /*threads=*/false);
}

void RuntimeTest::StartWith(const std::vector<const TypeInfo*>& singletons, bool threads) {
  const Ptr<SceneObject> host = SceneObject::Create("Main");
  host->MoveToScene(Scene::Persistent());
  host->AddComponent<FrameDriver>();
  if (threads) {
    SingletonManager::CreateModule<ThreadManager>();
    SingletonManager::CreateModule<TimerManager>();
  }
  for (const TypeInfo* type : singletons) SingletonManager::CreateModule(*type);
  SingletonManager::Initialize();
}

void RuntimeTest::Stop() {
  Scene::UnloadAll();
  SingletonManager::ReleaseAll();
}

void RuntimeTest::CommitOnWorker(const std::function<void()>& change) {
  OnWorker([&] {
    TransactionScope transaction;
    change();
    transaction.Commit(/*requireSync=*/false);
  });
}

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
  if (!ThreadManager::Instance()) {
    run();
    if (error) std::rethrow_exception(error);
    return;
  }
  // A second item reports the end, so that the handlers of WorkDoOverEvent have run by then.
  ThreadManager::Instance()->Do(nullptr, run, "RuntimeTest.OnWorker");
  ThreadManager::Instance()->Do(nullptr, [over] { over->set_value(); }, "RuntimeTest.OnWorker");
  over->get_future().wait();
  if (error) std::rethrow_exception(error);
}

void RuntimeTest::StepFrame(double seconds) {
  if (Ptr<ThreadManager> threads = ThreadManager::Instance()) threads->WaitForWorker(kWorkerTurn);
  StepFrames(1, seconds);
}

void RuntimeTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) StepFrame(kFrameSeconds);
}

void RuntimeTest::StepSeconds(double seconds) { Step(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6))); }

void RuntimeTest::Settle(std::source_location where) {
  // Work that is queued again every frame, such as a retry until the game is ready, never leaves the list: it does not
  // count. Before and after a frame: what is posted to the next frame, or waits for its first one, is on no list. Each
  // look comes after the worker's turn, as each frame does: what a frame hands it, such as a scheduler's pass every
  // frame, is done by then, where looking at once would find it queued whenever a busy machine is slow to wake the
  // worker, and twice running only by luck.
  int idleLooks = 0;
  StepUntil(
      [&] {
        if (Ptr<ThreadManager> threads = ThreadManager::Instance()) threads->WaitForWorker(kWorkerTurn);
        const bool idle = std::ranges::all_of(Waiting::List(), &Waiting::IsRecurring);
        return (idleLooks = idle ? idleLooks + 1 : 0) == 2;
      },
      where);
}

bool RuntimeTest::StepUntil(const Condition& condition, std::source_location where) {
  RunUntil(condition, kFrameSeconds, where);
  return true;
}

bool RuntimeTest::WaitUntil(const Condition& condition, std::source_location where) {
  RunUntil(condition, 0, where);
  return true;
}

void RuntimeTest::GiveUpAfter(int frames, double processorSeconds) {
  m_GiveUpFrames = frames;
  m_GiveUpProcessorSeconds = processorSeconds;
}

void RuntimeTest::RunUntil(const Condition& condition, double frameSeconds, std::source_location where) {
  const double processorLimit = ProcessorSeconds() + m_GiveUpProcessorSeconds;
  for (int frame = 0; !condition(); ++frame) {
    if (frame >= m_GiveUpFrames || ProcessorSeconds() > processorLimit) {
      ADD_FAILURE_AT(where.file_name(), where.line()) << Waiting::Report();
      throw Error("The test gave up waiting");
    }
    if (frame > kUnpacedFrames) std::this_thread::sleep_for(1ms);
    StepFrame(frameSeconds);
  }
}

std::vector<std::string> RuntimeTest::TakeErrors() {
  std::vector<std::string> errors = log.Errors();
  log.Clear();
  return errors;
}

}  // namespace orvanta
