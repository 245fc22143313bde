/*
 * Follows letters from the mailbox entity's properties to the red-dot nodes that show them. A test
 * logs in with or without that entity, edits its property map through Change, and then reads the
 * nodes, the letter box above them and the static LetterStatMap. The letter list and the read
 * marks are separate properties that may come at different times, so the tests cover the order of
 * their arrival as well as what a fresh start leaves behind.
 */
#include "base/system/fresh_start.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/red_dot/letters.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using State = IRedDot::State;
using Prop = logic::DynamicPropertyCode;
using Flags = Dictionary<int64_t, Boolean>;

constexpr Uid kLetterUid = 3;

class LetterDots : public WholeClientTest {
 protected:
  void SetUp() override { StartGame("", {&TypeOf<RedDotDataManager>()}); }

  void LogInWithMailbox() {
    // Indexing the map adds the entry, and it goes into the saved state before LogIn. The same
    // number serves as key, uid and index.
    pb::entity& entity = (*saved.logic.mutable_entity_map())[kLetterUid];
    entity.set_uid(kLetterUid), entity.set_tid(EntityCodeCode::LETTER), entity.set_index(kLetterUid);
    LogIn();
  }
  void Change(const std::function<void(PropertyMap&)>& edit) {
    // The edit runs on the worker inside a transaction; Digest follows, so a caller can check the
    // nodes as soon as Change returns.
    OnWorker([&] {
      TransactionScope transaction;
      edit(*TarnwickManager::Instance()->GetEntity(kLetterUid)->DynamicPropertyMap());
      transaction.Commit(false);
    });
    Digest();
  }
  static Ref<DSLetter> Letter(int64_t id) {
    const Ref<DSLetter> letter = DSLetter::New();
    letter->Members().Id->SetValue(id);
    return letter;
  }
  static Ptr<List<DSLetter>> Letters(PropertyMap& properties) {
    // The list must have been set by an earlier change, as callers use the result directly.
    return Cast<List<DSLetter>>(properties.GetItem(Prop::LETTER_LIST));
  }
  static Ptr<Flags> Viewed(PropertyMap& properties) {
    return Cast<Flags>(properties.GetItem(Prop::LETTER_VIEW_STATUS_MAP));
  }
};

TEST_F(LetterDots, WithoutTheMailboxTheLetterBoxHoldsNothing) {
  LogIn();
  EXPECT_FALSE(RedDotAnyLetterNotViewed::Get());
  const Ptr<RedDotLetterBox> box = RedDotLetterBox::Get();
  EXPECT_TRUE(box->ChdNodes().empty());
  EXPECT_EQ(box->RedDotState(), State::None);
}

// The list arrives first and the read marks later; each is followed from when it appears.
TEST_F(LetterDots, ALetterShowsUntilItIsReadAndItsResourcesAreTaken) {
  LogInWithMailbox();
  const Ptr<RedDotLetterBox> box = RedDotLetterBox::Get();
  ASSERT_EQ(box->ChdNodes().size(), 2u);
  const Ptr<RedDotAnyLetterNotViewed> unread = RedDotAnyLetterNotViewed::Get();

  Change([](PropertyMap& properties) {
    const auto letters = List<DSLetter>::New();
    letters->AddItem(Letter(5));
    properties.SetItem(Prop::LETTER_LIST, letters);
  });
  ASSERT_TRUE(RedDotLetterNotViewed::Live(5));
  EXPECT_EQ(RedDotLetterNotViewed::Live(5)->RedDotState(), State::Strong) << "no mark yet counts as not read";
  EXPECT_EQ(RedDotLetterResourceNotReceived::Live(5)->RedDotState(), State::Strong);
  EXPECT_EQ(box->RedDotState(), State::Strong);

  // Letter 5 is marked read in the same change that adds letter 6 without a mark, so one goes out
  // as the other comes on.
  Change([](PropertyMap& properties) {
    const auto viewed = Flags::New();
    viewed->SetItem(5, true);
    properties.SetItem(Prop::LETTER_VIEW_STATUS_MAP, viewed);
    Letters(properties)->AddItem(Letter(6));
  });
  EXPECT_EQ(RedDotLetterNotViewed::Live(5)->RedDotState(), State::None);
  EXPECT_EQ(RedDotLetterNotViewed::Live(6)->RedDotState(), State::Strong);
  // Letter 6 is first marked false, then that same Boolean is set to true. The second change
  // leaves the map's keys alone, so the flag itself has to be followed as well as the map.
  Change([](PropertyMap& properties) { Viewed(properties)->SetItem(6, false); });
  Change([](PropertyMap& properties) { Viewed(properties)->GetItem(6)->SetValue(true); });
  EXPECT_EQ(unread->RedDotState(), State::None);
  EXPECT_EQ(box->RedDotState(), State::Strong) << "the resources of both wait";

  // A deleted mark takes the letter's leaf out; its status stays stored.
  const size_t held = unread->ChdNodes().size();
  Change([](PropertyMap& properties) { Viewed(properties)->DelItem(6); });
  EXPECT_EQ(unread->ChdNodes().size(), held - 1);
  // The status was true when the mark went, so letter 6 reads as None and not as the Strong of a
  // letter that never had a mark.
  EXPECT_TRUE(RedDotAnyLetterNotViewed::LetterStatMap().at(6));
  EXPECT_EQ(RedDotLetterNotViewed::Get(6)->RedDotState(), State::None);
}

// The marks of a login that is over are no longer heard: what they say would pass for the next login's letters.
TEST_F(LetterDots, AfterAFreshStartTheOldMarksAreNoLongerHeard) {
  LogInWithMailbox();
  ASSERT_TRUE(RedDotAnyLetterNotViewed::Get());
  Ref<Boolean> mark;
  Change([&](PropertyMap& properties) {
    const auto letters = List<DSLetter>::New();
    letters->AddItem(Letter(5));
    properties.SetItem(Prop::LETTER_LIST, letters);
    const auto viewed = Flags::New();
    viewed->SetItem(5, false);
    // Keeps the very Boolean that the map holds, so it can still be changed after the fresh start.
    mark = viewed->GetItem(5);
    properties.SetItem(Prop::LETTER_VIEW_STATUS_MAP, viewed);
  });
  ASSERT_FALSE(RedDotAnyLetterNotViewed::LetterStatMap().at(5));
  FreshStart::Raise();
  ASSERT_TRUE(RedDotAnyLetterNotViewed::LetterStatMap().empty());
  // If the old flag were still heard, this would put letter 5 back into the emptied map.
  OnWorker([&] { mark->SetValue(true); });
  Digest();
  EXPECT_FALSE(RedDotAnyLetterNotViewed::LetterStatMap().contains(5));
}

// Until the read marks come, a list that the mailbox is given anew is followed too; once both are there, neither is.
TEST_F(LetterDots, ListsAreFollowedAsTheyComeUntilTheMarksHaveCome) {
  LogInWithMailbox();
  // Removes the old list and sets the new one in two separate changes, so the mailbox is without a
  // list in between.
  const auto newList = [this](int64_t id) {
    Change([](PropertyMap& properties) { properties.DelItem(Prop::LETTER_LIST); });
    Change([id](PropertyMap& properties) {
      const auto letters = List<DSLetter>::New();
      letters->AddItem(Letter(id));
      properties.SetItem(Prop::LETTER_LIST, letters);
    });
  };
  const Ptr<RedDotAnyLetterNotViewed> unread = RedDotAnyLetterNotViewed::Get();
  newList(5);
  newList(7);
  ASSERT_TRUE(RedDotLetterNotViewed::Live(7)) << "the second list is followed";
  EXPECT_EQ(RedDotLetterNotViewed::Live(7)->RedDotState(), State::Strong);
  Change([](PropertyMap& properties) { Letters(properties)->AddItem(Letter(8)); });
  EXPECT_TRUE(RedDotLetterNotViewed::Live(8));

  // An empty map is enough: what counts is that the property is there, not that it holds marks.
  Change([](PropertyMap& properties) { properties.SetItem(Prop::LETTER_VIEW_STATUS_MAP, Flags::New()); });
  newList(9);
  EXPECT_FALSE(RedDotLetterNotViewed::Live(9)) << "with both there the entity is no longer watched";
  EXPECT_FALSE(RedDotAnyLetterNotViewed::LetterStatMap().contains(9));
  // Letters 7 and 8 have no mark, so the unread entry stays Strong though letter 9 is not
  // followed.
  EXPECT_EQ(unread->RedDotState(), State::Strong);
}

}  // namespace
}  // namespace project
