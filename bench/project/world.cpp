#include <algorithm>

#include "engine/window/window.h"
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

  /// The game draws every frame, the idle one too: off screen, at the game's size.
  engine::Window window{{.width = 1280, .height = 720, .headless = true}};

  /// The longest frame from the ship's uncovering, when the island's load begins behind it, until the island has come
  /// up, over the median idle frame after that. The ship's own covered arrival, its first frame and the circle that
  /// opens on it, comes before the island is asked for and is not counted.
  double Hitch() {
    Boot();
    for (int frame = 0; Manager()->TargetSceneId() != SceneCode::SHIP || Transition::IsLoading; ++frame) {
      if (frame > 100'000) throw Error("The ship never came");
      Step();
    }
    double longest = 0;
    for (int frame = 0; !Scene::FindByPath("shore.scene") || Manager()->IsLoading(); ++frame) {
      if (frame > 100'000) throw Error("The island never finished");
      const double took = bench::Seconds([&] { Step(); });
      longest = std::max(longest, took);
    }
    if (Transition::IsLoading) throw Error("The island's load was covered");
    if (Scene::FindByPath("shore.scene")->Roots().size() != 102) throw Error("The island did not load");
    std::vector<double> idle;
    for (int frame = 0; frame < 30; ++frame) idle.push_back(bench::Seconds([&] { Step(); }));
    std::ranges::sort(idle);
    return longest / idle[idle.size() / 2];
  }
};

FIGURE("world.hitch", 4) {
  BusyIsland world;
  return world.Hitch();
}

}  // namespace
}  // namespace project
