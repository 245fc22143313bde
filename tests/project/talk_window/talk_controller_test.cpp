#include "project/talk_window/talk_controller.h"
#include "project/common.h"

#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/network/network_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/network/network_manager.h"
#include "rules/talk/talk_manager.h"
#include "support/project/talk_window.h"
#include "support/rules/scripted_talks.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class TalkControllerWindow : public TalkWindowTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked here
  // before going on.
  void SetUp() override {
    TalkWindowTest::SetUp();
    if (HasFatalFailure()) return;
    heard = TalkController::OverTalkCallBack.Subscribe(this, [this](int64_t talk) { over.push_back(talk); });
  }

  // Reads the line from the window's own storage rather than from the controller, to show that the
  // window was told. It takes the first open talk window, so one must be open.
  static int64_t Stored() {
    const Ptr<Form> form = FormManager::GetForms("talk").front();
    return Cast<Int64>(form->Owner()->FindChild("Talk")->FindComponent<DPStorageForInt64>()->Value())->Value();
  }
  static size_t OpenWindows() { return FormManager::GetForms("talk").size(); }

  // Lines reported by OverTalkCallBack, in order. NextTalk reports the line it tries to finish
  // even if the server then refuses; OverTalk reports nothing.
  std::vector<int64_t> over;
  // Declared after the list its callback writes to, so it is destroyed before that list.
  Subscription heard;
};

TEST_F(TalkControllerWindow, GoesThroughACharactersLinesAndStopsAtThePlayersOptions) {
  ASSERT_TRUE(TalkController::Instance());
  EXPECT_TRUE(Controller().EnterStartTalkId(1));
  EXPECT_EQ(Controller().GetCurrentTalk(), 10);
  EXPECT_EQ(Stored(), 10);
  EXPECT_FALSE(Controller().IsOptionsExist());

  // Finishes 10 and goes on to 11. What follows 11 is the player's to say, so options exist there
  // but did not at 10.
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 11);
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(10));
  EXPECT_TRUE(Controller().IsOptionsExist());

  // The next line is the player's: the character's line stays until an option is picked.
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 11);
  // Finishes the picked option 12 and shows 13, the line it leads to.
  Controller().EnterTargetTalk(12, 13);
  Settle();
  EXPECT_EQ(Stored(), 13);
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(12));

  // The last line stays shown; the window's close button ends it.
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 13);
  // 11 is reported by the NextTalk that could not move on, and 13 by the one on the last line.
  EXPECT_THAT(over, ElementsAre(10, 11, 12, 13));
  EXPECT_EQ(OpenWindows(), 1);
}

// A line that the server refuses to finish stays, and says why the next one does not come, also to a window that was
// closed while it waited for the answer.
TEST_F(TalkControllerWindow, ALineTheServerRefusesToFinishStaysAndSaysSo) {
  // Refers to the same object the talk manager calls, so the settings below take effect for the
  // requests that follow.
  auto& server = static_cast<ScriptedTalks&>(*TalkManager::ExternalAction);
  server.server = true;
  server.verdict = false;
  ASSERT_TRUE(Controller().EnterStartTalkId(1));
  Controller().NextTalk();
  Settle();
  EXPECT_EQ(Controller().GetCurrentTalk(), 10);
  EXPECT_EQ(Stored(), 10);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("完成当前对话[10]失败")));

  // The window closes after the request is sent and before Settle brings the answer. The refusal
  // must still be reported, and the closing must not send a third request.
  Controller().NextTalk();
  FormManager::Close("talk");
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("完成当前对话[10]失败")));
  EXPECT_THAT(over, ElementsAre(10, 10));
  EXPECT_THAT(server.requested, ElementsAre(10, 10));
}

TEST_F(TalkControllerWindow, ClosesItsWindowWhenThereIsNothingToSay) {
  EXPECT_TRUE(Controller().EnterGeneralStartTalk(1));
  EXPECT_EQ(Controller().GetCurrentTalk(), 20);
  EXPECT_FALSE(Controller().EnterTaskStartTalk(1, 77));  // no talk for the task: the window stays
  Step();
  EXPECT_EQ(OpenWindows(), 1);

  // Fails like the call before it, but here the window closes, a little later, hence the two
  // steps.
  EXPECT_FALSE(Controller().EnterStartTalkId(5));
  Step(2);
  EXPECT_EQ(OpenWindows(), 0);
}

// A task's start line is shown; a target reached from the shown line finishes it first; finishing a line by itself
// shows nothing after it.
TEST_F(TalkControllerWindow, ATaskLineLeadsToATargetAndALineIsFinishedInPlace) {
  // Task 5 must be held for its start line to be found; task 77 above was not, and its talk did
  // not start.
  LogIn({}, {MakeTask(5)});
  Settle();
  EXPECT_TRUE(Controller().EnterTaskStartTalk(1, 5));
  EXPECT_EQ(Controller().GetCurrentTalk(), 30);
  EXPECT_EQ(Stored(), 30);
  Controller().EnterTargetTalk(20);
  Settle();
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(30));
  EXPECT_EQ(Stored(), 20);

  Controller().OverTalk();
  Settle();
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(20));
  EXPECT_EQ(Controller().GetCurrentTalk(), 20);
  // 20 is missing because OverTalk finished it, and that raises no callback.
  EXPECT_THAT(over, ElementsAre(30));
  EXPECT_EQ(OpenWindows(), 1);
}

// An answer whose next line is missing (the content lacks it) must not leave the options up with no way on.
TEST_F(TalkControllerWindow, AnAnswerThatLeadsToNoLineIsSaidAndClosesTheWindow) {
  // The new window brings its own controller, and a second one beside the fixture's would report
  // an error.
  Destroy(Controller().Owner());
  Settle();
  // The answer finishes 14, and its target is the element at index 0 of an empty list, so there is
  // no line to go to.
  content.Write("answers.template", R"({"components": {"UI.Form": {}}, "children": {
      "Talk": {"components": {"DPStorageForInt64": {}}},
      "Line": {"components": {"DPStorageForString": {}}},
      "Text": {"components": {"RectTransform": {"sizeDelta": [900, 300]}, "RichTextUI": {}}},
      "Printer": {"components": {"DRRichTextUITypePrinterEffectForString": {"dataProvider": "/Line", "targetText": "/Text"}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk", "printerEffect": "/Printer"}}},
      "Said": {"components": {"DPDefaultForInt64": {"value": 14}}},
      "Nothing": {"components": {"DPListElementByCustomIndexForInt64": {"dataProvider": "/Empty", "index": 0}}},
      "Empty": {"components": {"DPStorageForList": {"typeName": "orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Int64>"}}},
      "Answer": {"components": {"DRTalkTargetTalk": {"currentTalkDataProvider": "/Said",
        "targetTalkDataProvider": "/Nothing"}}}}})");
  ASSERT_TRUE(FormManager::Open("answers"));
  Settle();
  EXPECT_TRUE(Controller().EnterStartTalkId(1));
  Controller().NextTalk();
  Settle();
  ASSERT_EQ(Controller().GetCurrentTalk(), 11);

  // Runs the answer's renderer directly, as picking that option would.
  FormManager::GetForms("answers").front()->Owner()->FindChild("Answer")->FindComponent<DataRenderer>()->Do();
  Settle();
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(14));
  EXPECT_THAT(over, ElementsAre(10, 14));
  EXPECT_TRUE(FormManager::GetForms("answers").empty());
}

/// With the login that the talks belong to, never made here.
class TalkControllerLogin : public TalkControllerWindow {
 protected:
  // The test below asks DataSyncManager for its login state, so it has to be among the services
  // started.
  std::vector<const TypeInfo*> MoreServices() const override {
    return {&TypeOf<orvanta::NetworkManager>(), &TypeOf<rules::NetworkManager>(), &TypeOf<DataSyncManager>()};
  }
};

TEST_F(TalkControllerWindow, AWindowClosedOnTheLastLineFinishesIt) {
  EXPECT_TRUE(Controller().EnterGeneralStartTalk(1));
  ASSERT_EQ(Controller().GetCurrentTalk(), 20);
  // 20 has no line after it, so closing counts as finishing it, with the callback as well.
  FormManager::Close("talk");
  Settle();
  EXPECT_EQ(OpenWindows(), 0);
  EXPECT_TRUE(TalkManager::Instance()->IsTalked(20));
  EXPECT_THAT(over, ElementsAre(20));
}

// Only the last line of a chain is finished by closing, and only once: one that leads on, or one finished already,
// asks the server nothing more.
TEST_F(TalkControllerWindow, AWindowClosedBeforeOrAfterTheLastLineFinishesNothingMore) {
  auto& server = static_cast<ScriptedTalks&>(*TalkManager::ExternalAction);
  server.server = true;
  ASSERT_TRUE(Controller().EnterStartTalkId(1));
  ASSERT_EQ(Controller().GetCurrentTalk(), 10);
  // 10 leads on to 11, so closing here leaves it unfinished and the server is not asked.
  FormManager::Close("talk");
  Settle();
  EXPECT_TRUE(server.requested.empty()) << "a line that leads on";

  ASSERT_TRUE(FormManager::Open("talk"));
  Settle();
  ASSERT_TRUE(Controller().EnterGeneralStartTalk(1));
  // Finishes 20 while the window is open, so the closing below finds nothing left to ask for.
  Controller().OverTalk();
  Settle();
  FormManager::Close("talk");
  Settle();
  EXPECT_THAT(server.requested, ElementsAre(20)) << "asked for once, by the finish";
  EXPECT_TRUE(over.empty());
}

TEST_F(TalkControllerLogin, ALostLoginClosesTheWindowAndFinishesNothing) {
  ASSERT_FALSE(DataSyncManager::Instance()->LoginSuccess());
  EXPECT_TRUE(Controller().EnterGeneralStartTalk(1));
  ASSERT_EQ(Controller().GetCurrentTalk(), 20);
  // Raised while LoginSuccess is false, which tells the controller that the login is gone. The
  // window closes on 20, a last line that an ordinary closing would finish, but this one must not.
  DataSyncManager::LoginSuccessEvent.Raise();
  Settle();
  EXPECT_EQ(OpenWindows(), 0);
  EXPECT_FALSE(TalkManager::Instance()->IsTalked(20)) << "not even its last line";
  EXPECT_TRUE(over.empty());
}

TEST_F(TalkControllerWindow, AForcedTalkWithoutAnIdSaysSoAndCloses) {
  Controller().EnterNPCActivatedTalk(13);
  EXPECT_EQ(Stored(), 13);
  // 0 stands for no talk set: an error is logged and the window closes, although 13 was being
  // shown.
  Controller().EnterNPCActivatedTalk(0);
  Step(2);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("没有配置强制对话编号")));
  EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(TalkControllerWindow, ASecondControllerNamesTheFirstAndTakesOver) {
  // Held weakly, so the test does not keep either controller alive past its window.
  const Weak<TalkController> first = TalkController::Instance();
  content.Write("other.template", R"({"components": {"UI.Form": {}}, "children": {
      "Controller": {"components": {"TalkController": {}}}}})");
  ASSERT_TRUE(FormManager::Open("other"));
  Settle();
  // The message names the window of the first controller, so the duplicate can be traced.
  EXPECT_THAT(TakeErrors(),
              ElementsAre(AllOf(HasSubstr("对话控制器["), HasSubstr("talk"), HasSubstr("只允许存在一个"))));
  const Weak<TalkController> second = TalkController::Instance();
  EXPECT_NE(second.Lock().Get(), first.Lock().Get());
  // The first controller goes after the second has taken over. Its end must leave Instance alone;
  // clearing it without checking who holds it would lose the second.
  Destroy(first.Lock()->Owner());
  Settle();
  EXPECT_EQ(TalkController::Instance().Get(), second.Lock().Get());
}

}  // namespace
}  // namespace project
