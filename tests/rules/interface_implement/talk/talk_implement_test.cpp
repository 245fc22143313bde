/*
 * Exercises the chains of talks: how they are derived from the table, how the server's answer to a
 * finished talk changes them, and which of them a commit writes back. The fixture starts a whole
 * client with two chains that loop, and has them worked out before a test begins. Tests that need
 * saved talks fill them in first and log in afterwards, since the login is what brings them to the
 * client.
 */
#include "rules/common.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/talk/talk_manager.h"
#include "support/rules/error_texts.h"
#include "support/rules/whole_client.h"
#include "support/tarnwick/logic_test.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Finish sends a request and leaves it open, so the test decides how the server answers; the
// verdicts gather in the order in which the callers are told.
class Talks : public WholeClientTest {
 protected:
  void SetUp() override {
    StartGame(R"(
      table NpcTalkTable  mode=1
        20  sprite=1 next=[21, 404]
        21  sprite=2 front=[20] next=[22] talks=[10]
        22  sprite=1 front=[21] next=[21]
        10  sprite=2 next=[11, 12]
        11  sprite=3 front=[10] next=[10]
        12  sprite=3 front=[10] next=[10]
    )");
    talks = TalkManager::ExternalAction;
    // Asking for any speaker has the chains worked out, so the complaint about the loop is taken
    // here and does not turn up in the tests.
    talks->GetTalkStartIds(0);
    // The chain of 10 is told once, though two of its talks lead back to it; the way back to 21, which does not
    // start the chain, is not told.
    EXPECT_THAT(TakeErrors(), ElementsAre("对话[10]循环依赖！"));
  }

  static std::string Talked() { return Dump(TalkManager::Instance()->GetTalkMap()); }
  void Finish(Tid talk) {
    talks->RequestOverTalk(talk, [this](bool accepted) { verdicts.push_back(accepted); });
    EXPECT_EQ(Expect(Cmd::TalkOver).talk_id(), talk);
  }

  std::shared_ptr<ITalkExternalAction> talks;
  std::vector<bool> verdicts;
};

TEST_F(Talks, AChainIsListedForEverySpeakerInIt) {
  EXPECT_THAT(talks->GetTalkStartIds(1), ElementsAre(20));
  // Speaker 2 has talk 21 in the chain of 20 and starts the chain of 10 himself. Speaker 3 has
  // both 11 and 12, yet their chain is listed once.
  EXPECT_THAT(talks->GetTalkStartIds(2), ElementsAre(20, 10));
  EXPECT_THAT(talks->GetTalkStartIds(3), ElementsAre(10));
  EXPECT_THAT(talks->GetTalkStartIds(4), IsEmpty());
  // The answer is what talk 21 has in its talks column, not the 20 in its front column.
  EXPECT_THAT(talks->GetTalkFronts(21), ElementsAre(10));
  EXPECT_THAT(talks->GetTalkTasks(404), IsEmpty());
  EXPECT_EQ(TalkManager::Instance()->GetTalkStartId(21), 20);
  // Talk 20 leads on to 404, which has no row; such a talk counts as its own start.
  EXPECT_EQ(TalkManager::Instance()->GetTalkStartId(404), 404);
}

TEST_F(Talks, TheServersVerdictReplacesTheChainAndAlwaysReachesTheCaller) {
  InstallErrorTexts();
  for (const Tid talk : {22, 20}) (*saved.talks.mutable_talks_map())[20].add_value(talk);  // 22 goes first
  LogIn();
  pb::net_talk_over_back reply;
  reply.set_talk_id(21);
  for (const Tid talk : {21, 20}) reply.add_talks(talk);

  // The same reply is first sent as a refusal, which leaves the login's order of 22 and 20 alone,
  // and then as an acceptance, which puts the reply's talks, sorted, in their place.
  for (const bool state : {false, true}) {
    Finish(21);
    reply.set_state(state);
    server.Reply(request, reply);
    Digest();
    EXPECT_EQ(Talked(), state ? "{20: [20, 21]}" : "{20: [22, 20]}");
  }
  // The chain that came from the server is not synchronised back to it.
  EXPECT_THAT(server.received, IsEmpty());

  Finish(22);
  server.Refuse(request, R"({"type": 1003001})");
  Digest();
  EXPECT_EQ(TakeShownError(), "server error");
  EXPECT_THAT(verdicts, ElementsAre(false, true, false));
}

TEST_F(Talks, ARequestThatIsStillWaitingForItsConnectionFailsWhenTheLoginIsAbandoned) {
  // The callback never goes on with the connection, so the request stays waiting until EnterLogin
  // gives it up.
  client->SetReConnectDoCallback([](Action) {});
  talks->RequestOverTalk(21, [this](bool accepted) { verdicts.push_back(accepted); });
  client->EnterLogin();
  EXPECT_THAT(verdicts, ElementsAre(false));
}

TEST_F(Talks, AChainThatTheClientChangesIsWrittenBackWhole) {
  (*saved.talks.mutable_talks_map())[20].add_value(20);
  (*saved.talks.mutable_talks_map())[10].add_value(10);
  LogIn();
  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->GetItem(20)->AddItem(Int64::New(21));
    transaction.Commit(true);
  });
  const pb::data_sync sync = TakeSync();
  // Chain 10 is as the login had it and stays out of the sync.
  ASSERT_THAT(sync.update_talks(), ElementsAre(testing::Key(20)));
  EXPECT_THAT(sync.update_talks().at(20).value(), ElementsAre(20, 21));

  // What the server changes is not sent back, and a chain that is no longer as the login had it goes with each change.
  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->GetItem(10)->AddItem(Int64::New(11));
    transaction.Commit(false);
  });
  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->SetItem(30, List<Int64>::New(std::vector<int64_t>{30}));
    transaction.Commit(true);
  });
  const pb::data_sync later = TakeSync();
  EXPECT_THAT(later.update_talks(),
              testing::UnorderedElementsAre(testing::Key(20), testing::Key(10), testing::Key(30)));
  EXPECT_THAT(later.update_talks().at(10).value(), ElementsAre(10, 11));
}

TEST_F(Talks, AChangeCommittedWithoutSyncIsNotSentByALaterCommit) {
  (*saved.talks.mutable_talks_map())[20].add_value(20);
  LogIn();
  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->GetItem(20)->AddItem(Int64::New(21));
    transaction.Commit(false);
  });
  // This commit changes nothing, so nothing is sent, although chain 20 differs from the login. In
  // the test above, the later commit did change the map and therefore took such chains along.
  OnWorker([] {
    TransactionScope transaction;
    transaction.Commit(true);
  });
  Digest();
  EXPECT_THAT(server.received, IsEmpty()) << "the talk map is as the last commit left it";
}

TEST_F(Talks, ALaterLoginWithNoTalksKeepsNothingOfTheEarliersChains) {
  (*saved.talks.mutable_talks_map())[20].add_value(20);
  (*saved.talks.mutable_talks_map())[10].add_value(10);
  LogIn();
  saved.talks.clear_talks_map();
  LogIn();
  for (const Tid start : {20, 10}) {
    OnWorker([start] {
      TransactionScope transaction;
      // The chain is set to just what the first login held. If that login were still the measure,
      // it would pass for unchanged and not be sent.
      TalkManager::Instance()->GetTalkMap()->SetItem(start, List<Int64>::New(std::vector<int64_t>{start}));
      transaction.Commit(true);
    });
    const pb::data_sync sync = TakeSync();
    // The second sync may carry chain 20 as well, so only the presence of the new one is asked
    // for.
    ASSERT_THAT(sync.update_talks(), testing::Contains(testing::Key(start))) << start;
  }
}

}  // namespace
}  // namespace rules
