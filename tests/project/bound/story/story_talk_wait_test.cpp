#include "project/bound/story/story_manager.h"
#include "project/common.h"
#include "rules/talk/talk_manager.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

ON_EACH_TEST(StoryTalkWaitStory) { StoryManager::ResetStory(); }

class StoryTalkWait : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    Boot();
    Settle(SceneCode::SHIP);
    ASSERT_TRUE(WaitUntil(&StoryManager::LoadOver));
  }
  void Record(Tid start, std::vector<int64_t> talks) {
    OnWorker([&] {
      TransactionScope transaction;
      TalkManager::Instance()->GetTalkMap()->SetItem(start, List<Int64>::New(talks));
      transaction.Commit(false);
    });
    Step(2);
  }
};

// Each that waits for a talk hears of it once, in the order they began to wait, however many wait for the same one.
TEST_F(StoryTalkWait, EveryWaitForATalkHearsOfItOnceItIsRecorded) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  std::vector<std::string> heard;
  manager->WaitTalk(9, [&](Tid talk) { heard.push_back(Format("first {0}", talk)); });
  manager->WaitTalk(9, [&](Tid talk) { heard.push_back(Format("second {0}", talk)); });
  manager->WaitTalk(12, [&](Tid talk) { heard.push_back(Format("other {0}", talk)); });

  Record(7, {7});
  EXPECT_THAT(heard, testing::IsEmpty()) << "another talk";
  Record(8, {8, 9});
  EXPECT_THAT(heard, testing::ElementsAre("first 9", "second 9"));
  Record(9, {9});
  EXPECT_THAT(heard, testing::ElementsAre("first 9", "second 9")) << "each once";

  manager->WaitTalk(9, [&](Tid talk) { heard.push_back(Format("late {0}", talk)); });
  EXPECT_EQ(heard.back(), "late 9") << "a wait for a talk already had ends at once";
}

// A chain that leaves the talk map is no longer heard: what is added to it later ends no wait.
TEST_F(StoryTalkWait, AChainThatLeavesTheTalkMapIsHeardNoMore) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  Record(8, {8});
  const Ref<List<Int64>> gone = TalkManager::Instance()->GetTalkMap()->GetItem(8);
  ASSERT_TRUE(gone);
  OnWorker([&] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->DelItem(8);
    transaction.Commit(false);
  });
  Step(2);
  std::vector<Tid> heard;
  manager->WaitTalk(9, [&](Tid talk) { heard.push_back(talk); });
  gone->AddItem(Int64::New(9));
  Step(2);
  EXPECT_THAT(heard, testing::IsEmpty());

  Record(10, {10, 9});
  EXPECT_THAT(heard, testing::ElementsAre(9)) << "a chain in the map still is";
}

}  // namespace
}  // namespace project
