/*
 * Opens one form wired like a game screen and checks six readings on it after each step of a
 * single running sequence. The storages Sprite and Talk are the inputs: Choose writes one of them
 * and lets frames pass, and the providers bound to them by path give the start talk, the tip, the
 * answers and the spoken mark. The two story book counts have no input on the screen and move when
 * tasks are pushed. Because the form is opened once, a step inherits whatever the steps before it
 * left.
 */
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/talk/talk_manager.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"
#include "talk_fixture.h"

namespace project {
namespace {

/// A character's talk box and the story book's counts on a screen, as a template wires them. Sprite 7 opens 200 when
/// addressed and 300 on interaction; talk 100 goes on to 101 or 102, and 101 to 103. Chapter 100 runs from the start,
/// 200 starts with task 10; story 1 unlocks with task 50.
class TalkScreen : public TalkTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartSingletons(std::string(kTalkContent).append(kChapterContent).append(R"(
table StoryBookStoryTable
  1  chapter=100 see_area=1 unlock_task=50
  2  chapter=200 see_area=2
)"),
                    {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    HoldChapterTasks();
    LogIn();
    screen = OpenForm(content, "talk", R"(
      "Sprite": {"components": {"DPStorageForInt64": {}}},
      "Start": {"components": {"DPTalkStartId": {"dataProvider": "/Sprite"}}},
      "Tip": {"components": {"DPTalkTipId": {"dataProvider": "/Sprite"}}},
      "Talk": {"components": {"DPStorageForInt64": {}}},
      "Answers": {"components": {"RectTransform": {}, "DPTalkNextTalkList#next": {"dataProvider": "/Talk"},
          "DRList": {"dataProvider": ":next", "root": ".", "element": "Answer"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Answer": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:next"}}}}},
      "Spoken": {"components": {"DPTalkState": {"dataProvider": "/Talk"},
        "DRSceneObjectActive": {"dataProvider": ":DPTalkState", "engineObject": "Tick", "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Tick": {"active": false}}},
      "Started": {"components": {"DPStoryBookSeaAreaStartedStoryCount": {}}},
      "Newest": {"components": {"DPStoryBookNewUnlockedStoryTid": {}}}
    )");
    // Both storages get their values after the form is open, so the first row already tests that
    // the providers follow a change.
    Choose("Sprite", 7);
    Choose("Talk", 100);
  }

  /// The screen moves on to another character or talk.
  void Choose(std::string_view storage, int64_t tid) {
    screen->FindChild(storage)->FindComponent<DPStorage>()->SetValue(tid);
    Step(2);
  }
  // Hides the fixture's own version to add the frames that the screen needs. The call has to name
  // TalkTest, or it would call itself without end.
  void Over(Tid talk, const std::vector<Tid>& chain) {
    TalkTest::Over(talk, chain);
    Step(2);
  }
  // Looks the provider up by its base type, which works because the nodes read this way carry a
  // single provider each.
  int64_t Seen(std::string_view path) const {
    return Shown<Int64>(screen->FindChild(path)->FindComponent<DataProvider>());
  }
  // A path that finds no node counts as not shown.
  bool Shows(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node && node->IsActive();
  }
  std::vector<int64_t> Answers() const { return ShownRows(screen->FindChild("Answers")); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(TalkScreen, TheTalkBoxAndTheStoryCountsFollowTalksAndTasks) {
  // The fields after `act` are the whole expected screen, not just what changes, so a row also
  // proves what its step must leave alone.
  struct Case {
    const char* what;
    std::function<void()> act;
    int64_t start, tip;
    std::vector<int64_t> answers;
    bool spoken;
    int64_t started, newest;
  };
  // One screen throughout: each case goes on from the one before.
  const Case cases[] = {
      {"as opened", [] {}, 200, 300, {101, 102}, false, 1, 0},
      {"the talk over", [&] { Over(100, {100}); }, 200, 300, {101, 102}, true, 1, 0},
      {"an answer picked", [&] { Choose("Talk", 101); }, 200, 300, {103}, false, 1, 0},
      {"another talk over leaves it", [&] { Over(300, {300}); }, 200, 300, {103}, false, 1, 0},
      {"it joins its chain", [&] { Over(101, {100, 101}); }, 200, 300, {103}, true, 1, 0},
      {"the last of the chain", [&] { Choose("Talk", 103); }, 200, 300, {}, false, 1, 0},
      {"another character", [&] { Choose("Sprite", 8); }, 0, 400, {}, false, 1, 0},
      {"a chapter starts", [&] { Push(10, kStart); }, 0, 400, {}, false, 2, 0},
      {"a story unlocks", [&] { Push(50, kOver); }, 0, 400, {}, false, 2, 1},
      {"a chapter ends", [&] { Push(2, kOver); }, 0, 400, {}, false, 1, 1},
      {"no talk", [&] { Choose("Talk", 0); }, 0, 400, {}, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fatal failure inside a step ends the test here, since the rows after it would start from
    // the wrong state.
    ASSERT_NO_FATAL_FAILURE(c.act());
    EXPECT_EQ(Seen("Start"), c.start);
    EXPECT_EQ(Seen("Tip"), c.tip);
    EXPECT_EQ(Answers(), c.answers);
    // Talk 300 ending does not mark 101. Only 101 joining the chain {100, 101} does, and moving on
    // to 103 clears the mark again.
    EXPECT_EQ(Shows("Spoken/Tick"), c.spoken);
    // Task 10 starts a second chapter, so the count goes from 1 to 2, and ending task 2 brings it
    // back to 1. The newest story stays 1 through that.
    EXPECT_EQ(Seen("Started"), c.started);
    EXPECT_EQ(Seen("Newest"), c.newest);
  }
}

}  // namespace
}  // namespace project
