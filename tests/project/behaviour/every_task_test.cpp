#include "project/common.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

using EveryGameTaskTest = TaskTest;

// Every task of the game is made by name, configured with nothing, and run for a bare sprite and for none.
TEST_F(EveryGameTaskTest, RunsWithNothingConfigured) {
  const Ptr<SpriteFight> sprite = AddSprite<SpriteFight>("sprite");
  int classes = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<display::TreeTask>())) {
    if (type->IsAbstract() || !type->CanCreate() || !type->FullName().starts_with("Project.")) continue;
    SCOPED_TRACE(type->FullName());
    ++classes;
    for (const Ptr<SpriteAlive> runFor : {Ptr<SpriteAlive>(sprite), Ptr<SpriteAlive>()}) {
      const Weak<display::BehaviourTree> tree = Run(runFor, Format(R"({{"$type": "{0}"}})", type->FullName()));
      ASSERT_TRUE(tree->Root());
      EXPECT_TRUE(tree->Root()->GetTypeInfo() == *type);
      for (int tick = 0; tick < 3 && tree; ++tick) Tick(tree);
      if (tree) DestroyNow(tree->Owner());
    }
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  }
  EXPECT_GE(classes, 50);
}

}  // namespace
}  // namespace project::behaviour
