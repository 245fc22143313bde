/*
 * Drives the dots for signing in, friends, questionnaires, automation and community links through
 * the properties and events they follow, and reads their states back. Most tests run a whole
 * client: Change edits the logic on the worker in a transaction and then digests it, so the dot
 * can be read right after. Other changes are announced by raising the events directly. The last
 * test uses singletons alone: it pushes task states, marks links and steps before it reads. Saved
 * data goes in before LogIn.
 */
#include "project/bound/red_dot/social.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/bound/red_dot/tasks.h"
#include "project/common.h"
#include "project/singletons/community/community_url.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "support/project/singleton_fixture.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using State = IRedDot::State;
using testing::ElementsAre;
using testing::IsEmpty;
using Prop = logic::DynamicPropertyCode;

constexpr Uid kFriendUid = 4;

class SocialDots : public WholeClientTest {
 protected:
  void SetUp() override {
    StartGame(R"(
table QuestionnaireInfoTable
  2  default_url="q2"
)",
              {&TypeOf<RedDotDataManager>()});
  }

  /// On the worker, in a committed transaction.
  void Change(const std::function<void(TarnwickManager&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*TarnwickManager::Instance());
      transaction.Commit(false);
    });
    // Digesting comes after the worker's call, so that an assertion right after Change sees the
    // dot's answer to the committed edit.
    Digest();
  }
  // For use inside Change, once the friend entity is there and its request list has been set.
  static Ptr<List<Int64>> Requests(TarnwickManager& logic) {
    return Cast<List<Int64>>(logic.GetEntity(kFriendUid)->DynamicPropertyMap()->GetItem(Prop::FRIEND_REQUEST_LIST));
  }
};

TEST_F(SocialDots, SigningInIsDueWhileFewerDaysAreSignedThanActive) {
  saved.role.set_active_days(2);
  LogIn();
  const Ptr<RedDotSign> sign = RedDotSign::Get();
  EXPECT_EQ(sign->RedDotState(), State::Weak) << "no signed days yet";
  Change([](TarnwickManager& logic) { logic.GetDynamicProperties()->SetItem(Prop::G_SIGN_DAY, Int64::New(1)); });
  EXPECT_EQ(sign->RedDotState(), State::Weak);
  // Changes the number inside the property's own Int64 and leaves the property in place, so the
  // dot has to follow the value too. Two signed days of two active ones leave nothing due.
  Change([](TarnwickManager& logic) {
    Cast<Int64>(logic.GetDynamicProperties()->GetItem(Prop::G_SIGN_DAY))->SetValue(2);
  });
  EXPECT_EQ(sign->RedDotState(), State::None);
  // Deleting first makes the next SetItem put a new Int64 in place. With 1 signed day of 2 the dot
  // must be Weak, which following the old object, still at 2, would not give.
  Change([](TarnwickManager& logic) { logic.GetDynamicProperties()->DelItem(Prop::G_SIGN_DAY); });
  Change([](TarnwickManager& logic) { logic.GetDynamicProperties()->SetItem(Prop::G_SIGN_DAY, Int64::New(1)); });
  EXPECT_EQ(sign->RedDotState(), State::Weak) << "a count made anew is followed";
}

TEST_F(SocialDots, WithoutAFriendEntityThereIsNoFriendDot) {
  LogIn();
  EXPECT_FALSE(RedDotFriend::Get()) << "no friend entity";
  // The entry is there even with no child to show, so it is an empty container and not null.
  EXPECT_TRUE(RedDotEntryForFriend::Get()->ChdNodes().empty());
}

TEST_F(SocialDots, AFriendsRequestListIsFollowedFromWhenItAppears) {
  pb::entity& entity = (*saved.logic.mutable_entity_map())[kFriendUid];
  entity.set_uid(kFriendUid), entity.set_tid(EntityCodeCode::FRIEND), entity.set_index(kFriendUid);
  LogIn();
  const Ptr<RedDotFriend> requests = RedDotFriend::Get();
  ASSERT_TRUE(requests);
  EXPECT_EQ(requests->RedDotState(), State::None);

  // The list appears empty and gets its first request in a later change, so that its appearance
  // and its growth are checked apart.
  Change([](TarnwickManager& logic) {
    logic.GetEntity(kFriendUid)->DynamicPropertyMap()->SetItem(Prop::FRIEND_REQUEST_LIST, List<Int64>::New());
  });
  EXPECT_EQ(requests->RedDotState(), State::None) << "an empty list";
  Change([](TarnwickManager& logic) { Requests(logic)->AddItem(Int64::New(7)); });
  EXPECT_EQ(requests->RedDotState(), State::Weak);
  EXPECT_EQ(RedDotEntryForFriend::Get()->RedDotState(), State::Weak);
  Change([](TarnwickManager& logic) { Requests(logic)->DelItem(0); });
  EXPECT_EQ(requests->RedDotState(), State::None);
}

TEST_F(SocialDots, AQuestionnaireNotOfferedShowsNothingForGood) {
  LogIn();
  EXPECT_FALSE(RedDotForQuestionnaire::Get(3)) << "no row";
  const Ptr<RedDotForQuestionnaire> page = RedDotForQuestionnaire::Get(2);
  ASSERT_TRUE(page);
  Questionnaire::OnQuestionnaireUnlocked.Raise(2);
  Questionnaire::OnQuestionnaireCompleted.Raise(2);
  EXPECT_EQ(page->RedDotState(), State::None) << "an ended questionnaire follows nothing";
  EXPECT_EQ(RedDotForQuestionnaireEntry::Get()->ChdNodes().size(), 1u);
}

TEST_F(SocialDots, ShipExperienceShowsFromWhenItsCountAppearsWhilePositive) {
  LogIn();
  const Ptr<RedDotAutomationConfigEntry> entry = RedDotAutomationConfigEntry::Get();
  EXPECT_EQ(entry->RedDotState(), State::None);
  Change([](TarnwickManager& logic) {
    logic.GetDynamicProperties()->SetItem(Prop::G_AUTOMATION_SHIP_MAIN_EXP_COUNT, Int64::New(4));
  });
  EXPECT_EQ(entry->RedDotState(), State::Weak);
  // Sets the number in the existing Int64, so the property must have been made by the change
  // above. At 9 the dot stays Weak; at 0 it clears though the property is still there.
  const auto count = [this](int64_t value) {
    Change([value](TarnwickManager& logic) {
      Cast<Int64>(logic.GetDynamicProperties()->GetItem(Prop::G_AUTOMATION_SHIP_MAIN_EXP_COUNT))->SetValue(value);
    });
  };
  count(9);
  EXPECT_EQ(entry->RedDotState(), State::Weak);
  count(0);
  EXPECT_EQ(entry->RedDotState(), State::None);
}

TEST_F(SocialDots, LackingBubblesShowWhileTheyLack) {
  LogIn();
  const Ptr<RedDotAutomationBubbleNoEnough> entry = RedDotAutomationBubbleNoEnough::Get();
  ASSERT_TRUE(entry);
  for (const auto& [lacking, state] : {std::pair{true, State::Weak}, {false, State::None}}) {
    // Raised from the test's own thread, so the state is read at once, with no Step between.
    EntityAutomationState::OnBubbleNoEnoughStateChanged.Raise(lacking);
    EXPECT_EQ(entry->RedDotState(), state) << lacking;
  }
}

// The automation steps that find the bubbles short run on the worker: the dot, and all that shows it, changes on the
// main thread, at its next pass.
TEST_F(SocialDots, BubblesFoundShortOnTheWorkerShowOnTheMainThread) {
  LogIn();
  const Ptr<RedDotAutomationBubbleNoEnough> entry = RedDotAutomationBubbleNoEnough::Get();
  ASSERT_TRUE(entry);
  std::vector<bool> onMain;
  const Subscription heard =
      entry->RedDotStateChanged.Subscribe([&](State) { onMain.push_back(ThreadManager::Instance()->IsMainThread()); });
  OnWorker([] { EntityAutomationState::OnBubbleNoEnoughStateChanged.Raise(true); });
  // The worker's raise is done by now, yet the handler has not run: the change waits for the main
  // thread's Step.
  EXPECT_THAT(onMain, IsEmpty());
  Step();
  EXPECT_EQ(entry->RedDotState(), State::Weak);
  EXPECT_THAT(onMain, ElementsAre(true));
}

/// Links of one task open together, and each is done on its own.
TEST_F(SingletonTest, ACommunityLinkIsDoneOnlyByItsOwnMark) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table PublishingSNSTableTable
  11  task=1 default_url="d11"
  12  task=1 default_url="d12"
)",
                  {&TypeOf<RedDotDataManager>()});
  Held(1, kStart);
  LogIn();
  Step();
  const Ptr<RedDotForCommunityURL> first = RedDotForCommunityURL::Get(11), second = RedDotForCommunityURL::Get(12);
  ASSERT_TRUE(first && second);
  // The steps build on each other. With the task complete, both links are Weak; marking 12 makes
  // only the second Strong, marking 11 then makes the first Strong too, and the end of the task
  // clears both despite their marks.
  const struct {
    std::function<void()> act;
    State first, second;
  } cases[] = {
      {[] {}, State::None, State::None},
      {[this] { Push(1, kComplete); }, State::Weak, State::Weak},
      {[] { CommunityURL::MarkURLCompleted(12); }, State::Weak, State::Strong},
      {[] { CommunityURL::MarkURLCompleted(11); }, State::Strong, State::Strong},
      {[this] { Push(1, kOver); }, State::None, State::None},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("step {0}", i));
    cases[i].act();
    Step();
    EXPECT_EQ(first->RedDotState(), cases[i].first);
    EXPECT_EQ(second->RedDotState(), cases[i].second);
  }
}

}  // namespace
}  // namespace project
