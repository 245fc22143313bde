#include "project/base/global_variable.h"
#include "project/common.h"

#include "support/engine/engine_test.h"

namespace project {
namespace {

using Key = GlobalVariableIdQueue::Key;

// The first queue to start keeps its key for the rest of the process, so this needs a process of its own.
class GlobalVariableIdQueueInItsOwnProcess : public EngineTest {};

TEST_F(GlobalVariableIdQueueInItsOwnProcess, TheFirstToStartKeepsTheKey) {
  EXPECT_EQ(GlobalVariableIdQueue::Get(Key::TaskGuide), 0);
  for (const int64_t id : {11, 12}) {
    const Ptr<GlobalVariableIdQueue> queue = SceneObject::Create("Queue")->AddComponent<GlobalVariableIdQueue>();
    queue->variableId = id;
    EXPECT_EQ(GlobalVariableIdQueue::Get(Key::TaskGuide), 11 * (id == 12)) << "the key is taken as it starts";
    StepFrames();
  }
  EXPECT_EQ(GlobalVariableIdQueue::Get(Key::TaskGuide), 11);
}

}  // namespace
}  // namespace project
