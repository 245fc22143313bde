#include <algorithm>

#include "display/window/window.h"
#include "orvanta/thread/thread_manager.h"
#include "project/common.h"
#include "support/base/clean_slate.h"
#include "support/figure.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

/// Aboard, while the island's 10,000 objects come up in the background.
class BusyIsland : public SceneWorldTest {
 public:
  BusyIsland() {
    SetUp();
    std::string objects = R"("Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
        "Hero": {"components": {"ScenePlayerStub": {}}})";
    for (int block = 0; block < 100; ++block) {
      std::string children;
      for (int leaf = 0; leaf < 99; ++leaf) {
        children += Format(R"({0}"Prop{1}": {{"position": [{1}, {2}]}})", leaf == 0 ? "" : ",", leaf, block);
      }
      objects += Format(R"(, "Block{0}": {{"children": {{{1}}}}})", block, children);
    }
    content.Write("shore.scene", "{\"objects\": {" + objects + "}}");
  }
  void TestBody() override {}

  /// The longest frame from the ship's uncovering, when the island's load begins behind it, until the island has come
  /// up, and the longest of as many idle frames after that. A frame is the main thread's own time: what it waited for
  /// a processor while it could run is left out, and so is the fixture's wait for the worker, which the game does not
  /// make. The ship's own covered arrival comes before the island is asked for and is not counted.
  struct Longest {
    double loading = 0, idle = 0;
  };
  Longest Frames() {
    Boot();
    for (int frame = 0; Manager()->TargetSceneId() != SceneCode::SHIP || Transition::IsLoading; ++frame) {
      if (frame > 100'000) throw Error("The ship never came");
      Step();
    }
    double longest = 0;
    int frames = 0;
    for (; !Scene::FindByPath("shore.scene") || Manager()->IsLoading(); ++frames) {
      if (frames > 100'000) throw Error("The island never finished");
      longest = std::max(longest, TimedFrame());
    }
    if (Transition::IsLoading) throw Error("The island's load was covered");
    if (Scene::FindByPath("shore.scene")->Roots().size() != 102) throw Error("The island did not load");
    double longestIdle = 0;
    for (int frame = 0; frame < frames; ++frame) longestIdle = std::max(longestIdle, TimedFrame());
    return {longest, longestIdle};
  }

 private:
  double TimedFrame() {
    if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) threads->WaitForWorker(kWorkerTurn);
    return bench::RunningSeconds([] { StepFrames(1, kFrameSeconds); });
  }
};

/// The longest loading frame over the longest idle one, each the shortest of nine loads in a world of their own, load
/// and idle in turns: what a busy machine does to a frame now and then, it does to either side in some of the loads,
/// while the longest frame that the load itself makes shows in every one of them.
FIGURE("world.hitch", 4) {
  // The game draws every frame, the idle one too: off screen, at the game's size, in the one window that the game
  // keeps from its start, whatever it loads.
  const display::Window window{{.width = 1280, .height = 720, .headless = true}};
  std::vector<double> loading, idle;
  for (int round = 0; round < 9; ++round) {
    base::CleanSlate();  // as before each test
    const BusyIsland::Longest longest = BusyIsland().Frames();
    loading.push_back(longest.loading);
    idle.push_back(longest.idle);
  }
  return std::ranges::min(loading) / std::ranges::min(idle);
}

}  // namespace
}  // namespace project
