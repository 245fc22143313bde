/*
 * Checks two table assertions and one animation assertion by binding a decorator to its inputs and
 * reading the Boolean it shows. The inputs are live objects: a test changes one in place, steps
 * the frame and reads the same decorator again, so the step between change and check matters.
 */
#include "display/skeleton/world_skeleton.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using TableAssertions = BindingTest;

TEST_F(TableAssertions, ATableHasARowOrNot) {
  InstallGameContent(R"(
table ResourceTable
  7  icon="seven")");
  const auto includes = [](std::string name, Any tid) {
    return Shown<Boolean>(
        AddBound("Project.Tarnwick.DataDecorator.DDAssertTableIncludeTid", {{"tableName", name}, {"dpTid", tid}}));
  };
  const Ref<Int64> tid = Int64::New(7);
  EXPECT_TRUE(includes("ResourceTable", Given(tid)));
  EXPECT_FALSE(includes("ResourceTable", Given(Int64::New(8))));
  // A table name that matches nothing answers false rather than failing, and asking again gives
  // the same answer.
  EXPECT_FALSE(includes("ResourceTabel", Given(tid)));
  EXPECT_FALSE(includes("ResourceTabel", Given(tid)));

  Ptr<DataProvider> follows = AddBound("Project.Tarnwick.DataDecorator.DDAssertTableIncludeTid",
                                       {{"tableName", std::string("ResourceTable")}, {"dpTid", Given(tid)}});
  // The first answer is held so that its identity can be compared after the tid changes from 7,
  // which has a row, to 8, which has none.
  const Ref<Object> before = follows->Value();
  tid->SetValue(8);
  Step();
  EXPECT_FALSE(Shown<Boolean>(follows));
  EXPECT_FALSE(Same(follows->Value(), before)) << "another tid is answered with a new value";

  const auto is = [](int64_t target, int64_t value) {
    return Shown<Boolean>(AddBound("Project.Tarnwick.DataDecorator.DDAssertTableTid",
                                   {{"targetTid", target}, {"dpTid", Given(Int64::New(value))}}));
  };
  // A target of 0 is compared like another number, so 0 against 0 holds.
  EXPECT_TRUE(is(0, 0));
  EXPECT_FALSE(is(3, 4));
}

TEST_F(TableAssertions, AnAnimationIsAskedForByNameAsItChanges) {
  const Ptr<WorldSkeleton> figure = SceneObject::Create("Figure")->AddComponent<WorldSkeleton>();
  figure->Play("wave", true);
  const Ref<String> name = String::New("wave");
  const Ptr<DataProvider> plays = AddBound("Project.Tarnwick.DataDecorator.DDAssertSkeletonAnimation",
                                           {{"dataProvider", Given(name)}, {"skeletonAnimation", figure}});
  EXPECT_TRUE(Shown<Boolean>(plays));
  // The skeleton's own change is heard without a change of the name.
  figure->Play("bow", false);
  Step();
  EXPECT_FALSE(Shown<Boolean>(plays));
  name->SetValue("bow");
  Step();
  EXPECT_TRUE(Shown<Boolean>(plays));
  name->SetValue("Bow");
  Step();
  EXPECT_FALSE(Shown<Boolean>(plays)) << "names are compared as they stand";
  // Both sides are empty here, so plain equality of the two texts would answer true.
  figure->Play("", false);
  name->SetValue("");
  Step();
  EXPECT_FALSE(Shown<Boolean>(plays)) << "no animation is none, also against an empty name";

  // With no skeleton bound the answer is false, not an error.
  EXPECT_FALSE(Shown<Boolean>(AddBound("Project.Tarnwick.DataDecorator.DDAssertSkeletonAnimation",
                                       {{"dataProvider", Given(String::New("wave"))}})));
}

}  // namespace
}  // namespace project
