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

}  // namespace
}  // namespace project
