// Trees read from their files: asynchronously, from a scene, with what is wrong in them, as a class of a game's own.
#include "display/behaviour/behaviour_tree_fixture.h"

#include "base/text/text.h"
#include "engine/assets/assets.h"
#include "engine/assets/scenes.h"

namespace display {
namespace {

using testing::HasSubstr;

TEST_F(BehaviourTreeTest, LoadsAsynchronouslyAfterItsObject) {
  bool started = false;
  const Ptr<BehaviourTree> tree =
      Grow(R"({"$type": "Say", "word": "a"})", R"({"mood": {"$type": "TreeString", "value": "calm"}})",
           [&](BehaviourTree& each) {
             // Both are set while the component is being added, since the tree is already Loading
             // when Grow() returns.
             each.asynchronousLoad = true;
             each.OnStarted.Add([&] { started = true; });
           });
  EXPECT_EQ(tree->GetState(), BehaviourTree::State::Loading);
  EXPECT_FALSE(tree->GetVariable("mood"));
  EXPECT_FALSE(started);
  // One frame is enough to finish loading, bring in the variables, raise OnStarted and run the
  // first tick.
  StepFrames(1);
  EXPECT_TRUE(started);
  EXPECT_EQ(tree->GetVariable<TreeString>("mood")->Get(), "calm");
  EXPECT_EQ(Story(), "+a a -a");
}

TEST_F(BehaviourTreeTest, RunsFromASceneFile) {
  content.Write("walk.tree", R"({"root": {"$type": "Say", "word": "a", "ticks": 100}})");
  content.Write("walk.scene", R"({"objects": {"Walker": {"components": {
      "BehaviourTree": {"tree": "walk", "pauseWhenDisabled": true}}}}})");
  // Here the component gets its fields from the scene and not from Grow(). "walk" names both
  // files, and the kind of asset asked for tells them apart.
  const Ptr<BehaviourTree> tree = Scenes::Load("walk")->Roots().at(0)->FindComponent<BehaviourTree>();
  StepFrames(1);
  EXPECT_EQ(Story(), "+a a");
  EXPECT_TRUE(tree->pauseWhenDisabled);
}

TEST_F(BehaviourTreeTest, BadFilesSayWhere) {
  struct Case {
    std::string file;
    std::string error;
  };
  // Each error is a part of the message: the path from the root, the class in brackets, then the
  // trouble. "root.children[0] (Counter): field into" leads to the root's first child and its
  // field `into`.
  const Case cases[] = {
      {R"({"root": {"$type": "Nothing"}})", "root (Nothing): there is no type \"Nothing\""},
      {R"({"root": {"$type": "TreeInt"}})", "TreeInt is no TreeTask"},
      {R"({"root": {"word": "a"}})", "root: a task says its class in \"$type\""},
      {R"({"root": {"$type": "Say", "colour": "red"}})", "root (Say): field colour: Say has no such field"},
      {R"({"root": {"$type": "Say", "children": []}})", "root (Say): it has no children"},
      {R"({"root": {"$type": "Inverter", "children": [{"$type": "Say"}, {"$type": "Say"}]}})",
       "it takes at most 1 child"},
      {R"({"root": {"$type": "Sequence", "children": [{"$type": "Counter", "into": "count"}]}})",
       "root.children[0] (Counter): field into: the tree has no variable \"count\""},
      {R"({"variables": {"count": {"$type": "TreeFloat"}}, "root": {"$type": "Counter", "into": "count"}})",
       "\"count\" is a TreeFloat, not a TreeInt"},
      {R"({"variables": {"count": {"value": 1}}})", "must say which TreeVariable"},
      {R"({"variables": {"count": {"$type": "TreeInt", "value": "x"}}})", "count: field value"},
      {R"({"root": {"$type": "Sequence", "abortType": "Sometimes"}})", "AbortType has no value \"Sometimes\""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.file);
    // A new name for each case, so that none can be answered with a file read before; the message
    // must contain it too.
    const std::string name = Format("bad{0}", ++m_Files);
    content.Write(name + ".tree", each.file);
    try {
      Assets::Require<TreeAsset>(name);
      // Reached only when nothing was thrown. It records a failure and goes on, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const ContentError& error) {
      EXPECT_THAT(error.what(), HasSubstr(name + ".tree"));
      EXPECT_THAT(error.what(), HasSubstr(each.error));
    }
  }
}

// Adds nothing to its base, so the test tells it apart by its type alone.
class OwnTreeAsset : public TreeAsset {
  REFLECTED(OwnTreeAsset);
};
DESCRIBE(OwnTreeAsset, "Test");

TEST_F(BehaviourTreeTest, AGameMayGiveItsTreesAClassOfItsOwn) {
  content.Write("own.tree", R"({"$type": "OwnTreeAsset", "root": {"$type": "Say", "word": "a"}})");
  // The file's own "$type" decides the class, although the base TreeAsset is asked for.
  EXPECT_TRUE(Is<OwnTreeAsset>(Assets::Require<TreeAsset>("own")));
  // With no "$type" at its top level, the file becomes the class that is passed to Read().
  const AssetFile file{"plain.tree", R"({"root": {"$type": "Say", "word": "a"}})"};
  EXPECT_TRUE(Is<OwnTreeAsset>(TreeAsset::Read(file, TypeOf<OwnTreeAsset>())));
}

}  // namespace
}  // namespace display
