// The sample game in this process, with a real server.
#include <GLES3/gl3.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "display/input/input.h"
#include "display/play/target_finder.h"
#include "display/render/screen.h"
#include "display/window/window.h"
#include "engine/assets/scenes.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "rules/network/network_settings.h"
#include "startup/startup.h"
#include "support/figure.h"
#include "support/server/local_server.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
using namespace ::project;
namespace {

using Stopwatch = std::chrono::steady_clock;

constexpr Tid kPlot = 200, kSow = 203, kWater = 204, kHarvest = 206, kRipen = 290, kRestock = 291;
constexpr Tid kCarrotSeeds = 2101;

/// What lets one plot be worked over and over, without waiting and without the bag changing.
constexpr char kShortCuts[] = R"(
extend Plot
  flow Ripen = 290  clientExecute
    self = ENTITY_UID_LIST_FOR_SELF
    INTERRUPT_FLOW  ID=Grow UID_LIST=self
    HANDLE_VALUE_INT64_SETTING  VALUE=PlantStateCode.RIPENING on=PLANTING_STATE
  flow Restock = 291  clientExecute
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Carrot
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=CarrotSeeds
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
)";

PlayTarget Named(std::string path) { return {.kind = PlayTarget::Kind::Object, .path = std::move(path)}; }

class PlayedFarm {
 public:
  /// A new player on a new device, as far as the island, or into the farmhouse on it.
  explicit PlayedFarm(bool toTheFarm = true) {
    Device::SetDataFolder(m_Data / "device");
    Device::SetContentFolder(m_Server.Package());
    NetworkSettings::Current().port = m_Server.Port();
    startup::Startup::Install();
    Application::Start([] { Scenes::Load("boot.scene"); });
    Click("Accept");
    Click("Play");
    Click("GoAshore");
    StepUntil([] { return IsShown(Named("Ashore/Then/GoAboard")); }, "the way aboard to show");
    if (!toTheFarm) return;
    const double shownFrom = Frame::Time() + 1.5;  // the walk to the farmhouse's door
    StepUntil([&] { return Frame::Time() > shownFrom; }, "the walk to the door");
    Click("Farmhouse");
    StepUntil([] { return IsShown(Named("Plots/Sow")) && IsShown(Named("Tasks/Score")); }, "the farm to show");
  }
  ~PlayedFarm() { Application::Shutdown(); }

  static void StepUntil(const std::function<bool()>& condition, std::string_view what) {
    for (const auto end = Stopwatch::now() + std::chrono::seconds(30); !condition(); Frame::Step()) {
      if (Stopwatch::now() > end)
        throw Error(Format("The game is stuck waiting for {0}. {1}", what, Waiting::Report()));
    }
  }
  /// As a script does: until what the game waits for has stayed the same for a few frames. Some of it polls for
  /// good.
  static void Settle() {
    std::vector<std::string> waiting;
    int calm = 0, frames = 0;
    StepUntil(
        [&] {
          const std::vector<std::string> before = std::exchange(waiting, Waiting::List());
          calm = waiting == before ? calm + 1 : 0;
          return calm == 3 || ++frames == 300;
        },
        "the game to settle");
  }
  static void Click(std::string path) {
    const PlayTarget target = Named(std::move(path));
    StepUntil([&] { return AimAt(target).point.has_value(); }, Format("{0} to show", target.path));
    Settle();
    const Vec2 point = *AimAt(target).point;
    InputFeed::Press(point);
    InputFeed::Release(point);
    StepUntil(&InputFeed::IsDrained, "the click to be taken in");
  }

  /// Runs the flow on every plot, and returns how many that were. The server has heard of it all afterwards. A flow
  /// that fails is an error of its own: the rest of the game's waits are then for something that never comes.
  static int OnEachPlot(Tid flowTid) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    RequestParams params;
    if (flowTid == kSow)
      AddRequestParam(params, tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(kCarrotSeeds));
    int asked = 0, answered = 0, succeeded = 0;
    for (const auto& [uid, entity] : logic->GetEntities()) {
      if (entity->Tid() != kPlot) continue;
      ++asked;
      logic->Do(uid, flowTid, [&](Uid, Tid, bool success) { ++answered, succeeded += success; }, params);
    }
    StepUntil([&] { return answered == asked; }, "the flows to end");
    if (succeeded < asked) throw Error(Format("{0} of {1} flows {2} have failed", asked - succeeded, asked, flowTid));
    StepUntil([] { return !DataSyncManager::Instance()->HasUnconfirmedChanges(); }, "the server to confirm the flows");
    return asked;
  }

 private:
  TempFolder m_Data;
  LocalServer m_Server{LocalServer::SampleGame{kShortCuts}};
  const Window m_Window{{.headless = true}};
};

double ResidentBytes() {
  int64_t size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return static_cast<double>(resident * getpagesize());
}

/// The main thread's time for a frame, drawing excluded, over the time that drawing it takes, in software. Each side
/// is the best of several runs of frames, less what the main thread waited for a processor meanwhile, so that a busy
/// machine's preemptions, any one of which outweighs the fraction of a millisecond that a frame's own work takes, are
/// left out. Drawing in software runs on the main thread and empties its caches each frame, so the rest of the frame
/// reads its objects from memory: that side's time follows how busy the machine's memory is, which moves it by as much
/// as two times from one run to the next while drawing moves a tenth.
double IdleOverDrawing() {
  const double shownFrom = Frame::Time() + 1;  // the transition is over
  PlayedFarm::StepUntil([&] { return Frame::Time() > shownFrom; }, "the transition to end");

  struct Span {
    double seconds = 0, waited = 0;
    static Span Now() {
      return {std::chrono::duration<double>(Stopwatch::now().time_since_epoch()).count(), bench::WaitedSeconds()};
    }
    double Since(const Span& start) const { return (seconds - start.seconds) - (waited - start.waited); }
  };
  // These two come after the engine's own work in their phases.
  static Span drawingSince;
  static double drawing;
  Frame::On(Phase::Layout, [] { drawingSince = Span::Now(); });
  Frame::On(Phase::Draw, [] {
    glFinish();
    drawing += Span::Now().Since(drawingSince);
  });
  constexpr int kRuns = 6, kFrames = 50;
  double bestIdle = std::numeric_limits<double>::infinity(), bestDrawing = bestIdle;
  for (int run = 0; run < kRuns; ++run) {
    drawing = 0;
    const Span start = Span::Now();
    for (int frame = 0; frame < kFrames; ++frame) Frame::Step();
    const double whole = Span::Now().Since(start);
    bestIdle = std::min(bestIdle, whole - drawing);
    bestDrawing = std::min(bestDrawing, drawing);
  }
  return bestIdle / bestDrawing;
}

FIGURE("play.idle", 0.25) {
  PlayedFarm farm;
  for (const Tid flowTid : {kSow, kWater, kRipen}) farm.OnEachPlot(flowTid);
  return IdleOverDrawing();
}

/// Ashore on the home island, as a new player first sees it.
FIGURE("play.island", 0.25) {
  PlayedFarm farm(/*toTheFarm=*/false);
  farm.Settle();
  return IdleOverDrawing();
}

FIGURE("play.growth", 1.1) {
  constexpr int kActions = 20'000, kOpenings = 500;
  constexpr const char* kBuildings[] = {"OpenBag", "Kitchen", "Market"};
  PlayedFarm farm;
  Screen::SetSize(160, 90);  // or drawing would take an hour

  int actions = 0, openings = 0;
  const auto playUpTo = [&](int tenths) {
    while (actions < kActions * tenths / 10) {
      for (const Tid flowTid : {kSow, kWater, kRipen, kHarvest, kRestock}) actions += farm.OnEachPlot(flowTid);
      for (; openings < actions * kOpenings / kActions; ++openings) {
        farm.Click(kBuildings[openings % std::size(kBuildings)]);
        farm.Click("Close");
      }
    }
    return ResidentBytes();
  };
  const double early = playUpTo(1);
  return playUpTo(10) / early;
}

}  // namespace
}  // namespace server
