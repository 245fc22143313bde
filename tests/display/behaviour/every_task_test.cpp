/*
 * Walks the type registry for the concrete TreeTask classes and runs each as the root of its own
 * tree, restarting over a few frames, to see that default fields log no error.
 */
#include "display/behaviour/behaviour_tree.h"
#include "display/common.h"
#include "engine/assets/assets.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using EveryTaskTest = EngineTest;

// Every task class that a tree can name is made by name, configured with nothing, run and thrown away.
TEST_F(EveryTaskTest, RunsWithNothingConfigured) {
  const TempContent content;
  int classes = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TreeTask>())) {
    if (type->IsAbstract() || !type->CanCreate()) continue;
    SCOPED_TRACE(type->FullName());
    ++classes;
    const std::string name = Format("every{0}", classes);
    content.Write(name + ".tree", Format(R"({{"root": {{"$type": "{0}"}}}})", type->FullName()));
    // Weak, because a task may destroy its own object as it runs, and the object is looked at
    // again below.
    const Weak<SceneObject> object = SceneObject::Create(type->Name());
    const Weak<BehaviourTree> tree = object->AddComponent<BehaviourTree>([&](BehaviourTree& each) {
      each.tree = Assets::Require<TreeAsset>(name);
      each.restartWhenComplete = true;
    });
    ASSERT_TRUE(tree->Root());
    EXPECT_TRUE(tree->Root()->GetTypeInfo() == *type);
    StepFrames(3);
    if (object) DestroyNow(object);
    StepFrames(1);
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    log.Clear();
  }
  // Guards against a registry that lists nothing, with which the loop would pass unseen.
  EXPECT_GE(classes, 7);
}

}  // namespace
}  // namespace display
