// The talks of two characters, the chapters of the story, and the server's answer when a talk ends, for the talk
// tests.
#pragma once

#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/talk/talk_manager.h"
#include "support/project/singleton_fixture.h"

namespace project {

/// Sprite 7 opens 100 and 200 when addressed, and 300 on interaction; 100 goes on to 101 or 102, and 101 to 103.
/// Sprite 8 has the tip 400.
inline constexpr std::string_view kTalkContent = R"(
table NpcTalkTable
  100  sprite=7 mode=TalkTypeCode.TALK_START next=[101, 102]
  101  sprite=7 mode=TalkTypeCode.TALK_START front=[100] next=[103]
  102  sprite=7 mode=TalkTypeCode.TALK_START front=[100]
  103  sprite=7 mode=TalkTypeCode.TALK_START front=[101]
  200  sprite=7 mode=TalkTypeCode.TALK_START next=[]
  300  sprite=7 mode=TalkTypeCode.TALK_TIP
  400  sprite=8 mode=TalkTypeCode.TALK_TIP
)";

/// Chapter 100 of tasks 1 and 2 runs from the start; chapter 200 of task 11 starts with task 10; task 50 stands alone.
inline constexpr std::string_view kChapterContent = R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1  next=[2]
  2  front=[1]
  10  next=[11]
  11  front=[10]
  50
table ChapterInfoTable
  100  start_task=1 task_list=[1, 2]
  200  start_task=10 task_list=[11]
)";

class TalkTest : public SingletonTest {
 protected:
  /// Task 1 over, 2 and 50 under way, as the login holds them.
  void HoldChapterTasks() { Held(1, kOver), Held(2, kStart), Held(50, kStart); }
  /// The player ends a talk, and the server answers with the talks of its chain that are over.
  void Over(Tid talk, const std::vector<Tid>& chain) {
    TalkManager::ExternalAction->RequestOverTalk(talk, [](bool) {});
    Expect(Cmd::TalkOver);
    pb::net_talk_over_back reply;
    reply.set_state(true);
    reply.set_talk_id(talk);
    for (const Tid each : chain) reply.add_talks(each);
    server.Reply(request, reply);
    Digest();
  }
};

}  // namespace project
