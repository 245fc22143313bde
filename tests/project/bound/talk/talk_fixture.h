// The talks of two characters, and the server's answer when one ends, for the talk tests.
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

class TalkTest : public SingletonTest {
 protected:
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
