#include "base/text/text.h"
#include "display/behaviour/behaviour_manager.h"
#include "display/common.h"
#include "engine/assets/assets.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"
#include "support/figure.h"

namespace display {
namespace {

class BenchTouch : public ActionTask {
  REFLECTED(BenchTouch);

  TaskStatus OnTick() override {
    bench::Keep(++m_Touches);
    return TaskStatus::Success;
  }

  int64_t m_Touches = 0;
};
DESCRIBE(BenchTouch, "Bench");

class BenchCheck : public ConditionalTask {
  REFLECTED(BenchCheck);

  Ref<TreeBool> flag;

  TaskStatus OnTick() override { return flag && flag->Get() ? TaskStatus::Success : TaskStatus::Failure; }
};
DESCRIBE(BenchCheck, "Bench").Field(FIELD(flag));

// A tree of 30 tasks, all of which run in every tick: a repeater over a sequence of 28 leaves, half of them
// conditions that read a variable.
std::string BenchTreeFile() {
  std::vector<std::string> leaves;
  for (int i = 0; i < 14; ++i) {
    leaves.push_back(R"({"$type": "BenchCheck", "flag": "ready"})");
    leaves.push_back(R"({"$type": "BenchTouch"})");
  }
  return Format(R"({{"variables": {{"ready": {{"$type": "TreeBool", "value": true}}}},
    "root": {{"$type": "Repeater", "repeatForever": true, "children": [
      {{"$type": "Sequence", "abortType": "Self", "children": [{0}]}}]}}}})",
                Join(leaves, ", "));
}

FIGURE("tree.tick", 13) {
  const TempContent content;
  content.Write("bench.tree", BenchTreeFile());
  const Ref<TreeAsset> asset = Assets::Require<TreeAsset>("bench");
  std::vector<Ptr<BehaviourTree>> trees;
  for (int i = 0; i < 1'000; ++i) {
    trees.push_back(
        SceneObject::Create("Walker")->AddComponent<BehaviourTree>([&](BehaviourTree& tree) { tree.tree = asset; }));
  }
  StepFrames(3);
  const Ptr<BehaviourManager> manager = BehaviourManager::Instance();
  const auto latePass = [&] {
    for (int i = 0; i < 10; ++i) {
      manager->Tick();
      manager->LateTick();
    }
  };
  // The first 100 trees run in both; the others are paused for the baseline, outside the time that counts.
  const auto many = [&] {
    for (size_t i = 100; i < trees.size(); ++i) trees[i]->Start();
    return RunningSeconds(latePass);
  };
  const auto few = [&] {
    for (size_t i = 100; i < trees.size(); ++i) trees[i]->Pause();
    return RunningSeconds(latePass);
  };
  return RatioOfTimes(many, few);
}

}  // namespace
}  // namespace display
