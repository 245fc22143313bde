// Friends across roles, each played by its own process: requests, acceptances, likes, deletions and names.
#include <deque>

#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_social.pb.h"
#include "server/social/friends.h"
#include "server/store/mailbox.h"
#include "support/server/social_game.h"

namespace server {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Property = logic::DynamicPropertyCode;
using Error = logic::ComputeUnitCode::ErrorCode;

TEST_F(Friends, ARequestAnAcceptanceALikeAndADeletionReachTheOtherRole) {
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  bob.Look();
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ElementsAre(ann.id));

  const pb::net_tarnwick_back accepted = bob.Run(kAccept, ann.id);
  ASSERT_TRUE(accepted.status());
  const auto& bobs = accepted.entity_map().at(bob.friendUid).dynamic_property();
  EXPECT_THAT(ListIn(bobs, Property::FRIEND_LIST), ElementsAre(ann.id));
  EXPECT_THAT(ListIn(bobs, Property::FRIEND_REQUEST_LIST), IsEmpty());
  ann.Look();
  EXPECT_THAT(ListIn(ann.Pushed(), Property::FRIEND_LIST), ElementsAre(bob.id));

  ASSERT_TRUE(ann.Run(kLike, bob.id).status());
  const pb::net_tarnwick_back again = ann.Run(kLike, bob.id);
  EXPECT_FALSE(again.status());
  EXPECT_EQ(again.error(), Error::F_FRIEND_GIVE_A_LIKE_REPEAT_LIMIT);
  bob.Look();
  EXPECT_EQ(NumberIn(bob.Pushed(), Property::FRIEND_GET_LIKES), 1);
  EXPECT_GT(NumberIn(bob.Pushed(), Property::FRIEND_BE_LIKED_LAST_TIME), 0);
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), ElementsAre(ann.id));

  // The friends' details come as push 2011, the suggestions as 2012 without them.
  ASSERT_TRUE(ann.Run(kDetails).status());
  const pb::net_lookup_roles_info_back details = ann.client->LastPush(Port::UpdateRoleDataForFriendList);
  ASSERT_EQ(details.roles_size(), 1);
  EXPECT_EQ(details.roles(0).role_id(), bob.id);
  EXPECT_GT(details.roles(0).active_time(), 0);
  Player cid(server.Port(), "cid");
  ASSERT_TRUE(ann.Run(kSuggest).status());
  const pb::net_lookup_roles_info_back suggested = ann.client->LastPush(Port::UpdateRoleDataForReferringList);
  ASSERT_EQ(suggested.roles_size(), 1);
  EXPECT_EQ(suggested.roles(0).role_id(), cid.id);

  ASSERT_TRUE(bob.Run(kDelete, ann.id).status());
  ann.Look();
  EXPECT_THAT(ListIn(ann.Pushed(), Property::FRIEND_LIST), IsEmpty());
  // Gone from the deleter's list as well: no like for her, and no second deletion.
  EXPECT_FALSE(bob.Run(kLike, ann.id).status());
  EXPECT_FALSE(bob.Run(kDelete, ann.id).status());
}

// The suggestions are the newest roles but the asker's own, as many as there are up to five: also for an asker that
// is older than all six, for whom none of them is passed over.
TEST_F(Friends, TheSuggestionsAreTheFiveNewestOtherRoles) {
  std::deque<Player> newer;
  for (const char* account : {"cid", "dan", "eve", "fay", "gus"}) newer.emplace_back(server.Port(), account);
  const auto suggestedTo = [](Player& asker) {
    EXPECT_TRUE(asker.Run(kSuggest).status());
    const pb::net_lookup_roles_info_back pushed = asker.client->LastPush(Port::UpdateRoleDataForReferringList);
    std::vector<Uid> suggested;
    for (const auto& role : pushed.roles()) suggested.push_back(role.role_id());
    return suggested;
  };
  EXPECT_THAT(suggestedTo(newer[4]), ElementsAre(newer[3].id, newer[2].id, newer[1].id, newer[0].id, bob.id));
  EXPECT_THAT(suggestedTo(ann), ElementsAre(newer[4].id, newer[3].id, newer[2].id, newer[1].id, newer[0].id));
}

TEST_F(Friends, AUnitThatNamesNoRoleFailsWithItsFlowAndChangesNothing) {
  struct Case {
    Tid flow;
    Uid other;
    int64_t error;  // 0: a silent failure
  };
  const Case cases[] = {
      {kRequest, 0, Error::F_FRIEND_SEND_REQUEST_INVALID_UID},
      {kRequest, 999, Error::F_FRIEND_SEND_REQUEST_INVALID_UID},  // no such role, though a client lets it pass
      {kRequest, ann.id, Error::F_FRIEND_SEND_REQUEST_ROLE_OWNER_LIMIT},
      {kAccept, bob.id, 0},  // no request from bob
      {kLike, bob.id, 0},    // no friend
      {kDelete, bob.id, 0},
  };
  for (const Case& refused : cases) {
    const pb::net_tarnwick_back reply = ann.Run(refused.flow, refused.other);
    EXPECT_FALSE(reply.status()) << refused.flow << " " << refused.other;
    if (refused.error != 0) EXPECT_EQ(reply.error(), refused.error) << refused.flow << " " << refused.other;
    EXPECT_EQ(reply.entity_map_size(), 0);
  }
  bob.client->TakePushIds();
  bob.Look();
  EXPECT_THAT(bob.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));
}

// A role that has asked does not let another in.
TEST_F(Friends, OnlyARoleThatAskedIsAccepted) {
  Player cid(server.Port(), "cid");
  ASSERT_TRUE(cid.Run(kRequest, ann.id).status());
  ann.Look();
  const pb::net_tarnwick_back stranger = ann.Run(kAccept, bob.id);
  EXPECT_FALSE(stranger.status());
  EXPECT_EQ(stranger.entity_map_size(), 0);
  bob.client->TakePushIds();
  bob.Look();
  EXPECT_THAT(bob.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));
}

TEST_F(Friends, AFullFriendListRefusesOneMoreOnEitherSide) {
  Player cid(server.Port(), "cid");
  Player dan(server.Port(), "dan");
  for (Player* other : {&ann, &cid, &dan}) ASSERT_TRUE(other->Run(kRequest, bob.id).status());
  ASSERT_TRUE(bob.Run(kRequest, ann.id).status());
  bob.Look();
  ASSERT_TRUE(bob.Run(kAccept, cid.id).status());
  ASSERT_TRUE(bob.Run(kAccept, dan.id).status());
  const pb::net_tarnwick_back full = bob.Run(kAccept, ann.id);
  EXPECT_FALSE(full.status());
  EXPECT_EQ(full.error(), Error::F_FRIEND_ACCEPT_REQUEST_FRIEND_COUNT_LIMIT);

  // Bob's saved list is read for Ann's acceptance.
  ann.Look();
  const pb::net_tarnwick_back theirs = ann.Run(kAccept, bob.id);
  EXPECT_FALSE(theirs.status());
  EXPECT_EQ(theirs.error(), Error::F_FRIEND_ACCEPT_REQUEST_FRIEND_COUNT_LIMIT_FOR_OTHER);

  // Nor may it ask anyone new.
  Player eve(server.Port(), "eve");
  EXPECT_FALSE(bob.Run(kRequest, eve.id).status());
  eve.Look();
  EXPECT_THAT(eve.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));
}

// An acceptance that reaches a list as full as any may be, as one sent before it filled, is lost: it is dropped with a
// log line, so that the loss shows.
TEST_F(Friends, AnAcceptanceThatAListAsFullAsAnyMayBeCannotTakeIsDroppedWithALogLine) {
  bob.client.reset();
  for (const double end = Clock::Seconds() + 10; server.Holder(bob.id) != 0;) {
    ASSERT_LT(Clock::Seconds(), end) << "bob's process keeps his role";
    usleep(10'000);
  }
  pb::data_sync::int64_array friends;
  for (int64_t i = 0; i < kMostFriends; ++i) friends.add_value(1000 + i);
  pb::entity entity = bob.state.logic.entity_map().at(bob.friendUid);
  pb::any_value& list = (*entity.mutable_dynamic_property())[Property::FRIEND_LIST];
  list.set_id(DataStructureCode::INT_ARRAY);
  list.set_value(friends.SerializeAsString());
  pb::data_sync full;
  (*full.mutable_update_entities())[bob.friendUid] = entity;
  RoleStore bobs(server.Data() / "server", bob.id);
  bobs.Transact([&] { SaveChanges(bobs, full); });
  RoleStore anns(server.Data() / "server", ann.id);
  Letter acceptance{.to = bob.id, .kind = Letter::Kind::Acceptance, .from = ann.id, .time = 1};
  anns.Transact([&] { anns.KeepLetter(acceptance); });
  ann.Look();  // posts what the role has kept

  bob.Enter();
  EXPECT_THAT(server.Process().Output(),
              HasSubstr(Format("a letter of role {0} to role {1}, which cannot take it", ann.id, bob.id)));
  const std::vector<int64_t> held =
      ListIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_LIST);
  EXPECT_EQ(held.size(), kMostFriends);
  EXPECT_THAT(held, testing::Not(testing::Contains(ann.id)));
}

TEST(FriendLikes, ARoleGivesNoMoreLikesADayThanItsTableSays) {
  std::string game = SocialGame();
  game.replace(game.find("static Likes = 5"), 16, "static Likes = 1");
  LocalServer server{game};
  Player ann{server.Port(), "ann"};
  Player bob{server.Port(), "bob"};
  Player cid{server.Port(), "cid"};
  for (Player* other : {&bob, &cid}) {
    ASSERT_TRUE(ann.Run(kRequest, other->id).status());
    other->Look();
    ASSERT_TRUE(other->Run(kAccept, ann.id).status());
  }
  ann.Look();
  ASSERT_TRUE(ann.Run(kLike, bob.id).status());
  const pb::net_tarnwick_back second = ann.Run(kLike, cid.id);
  EXPECT_FALSE(second.status());
  EXPECT_EQ(second.error(), Error::F_FRIEND_GIVE_A_LIKE_COUNT_LIMIT);
  cid.Look();
  EXPECT_EQ(NumberIn(cid.Pushed(), Property::FRIEND_GET_LIKES), 0);
}

TEST_F(Friends, ANameThatWouldShowOthersSomethingElseIsRefusedAsABlankOne) {
  // Whether it is taken; one that is not is refused with an error, which the player is shown.
  const auto rename = [&](std::string_view name) {
    pb::nick_name_change request;
    request.set_name(std::string(name));
    try {
      return ann.client->Ask(Cmd::NickNameChange, request, ++ann.seq).state();
    } catch (const base::Error& refusal) {
      EXPECT_THAT(refusal.what(), testing::HasSubstr("1001001"));
      return false;
    }
  };
  using namespace std::string_view_literals;
  for (const std::string_view name :
       {"A\0B"sv, "\x1B[31mRed"sv, "Ann\r\nAdmin"sv, "\tAnn"sv, "a\u2028b"sv, "\u202Eexe.gnp"sv, "a\u2067b"sv,
        "\u200E"sv, "\u200B\u200C\u200D"sv, "\uFEFF"sv, "\u3164"sv, "\u3164 \uFFA0"sv, "\u00AD\u2060"sv, "\u2800"sv,
        "\u2800 \u2800"sv, "\u115F\u1160\u2800"sv, " "sv, ""sv}) {
    EXPECT_FALSE(rename(name)) << testing::PrintToString(std::string(name));
  }
  for (const std::string_view name : {"Ann Lee"sv, "小明"sv, "\U0001F469\u200D\U0001F680 Ann"sv}) {
    EXPECT_TRUE(rename(name)) << name;
  }
  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  EXPECT_EQ(bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq).nick_name(), "\U0001F469\u200D\U0001F680 Ann");
}

}  // namespace
}  // namespace server
