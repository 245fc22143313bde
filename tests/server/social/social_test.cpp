// Friends across roles, each played by its own process: what one role does to another reaches it as a letter.
#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/entities.schema.h"
#include "rules/table/structure.schema.h"
#include "server/social/board.h"
#include "server/social/friends.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Property = logic::DynamicPropertyCode;
using Error = logic::ComputeUnitCode::ErrorCode;

// Must equal the id that SocialGame gives SodaGold in its CounterTable. Sell adds to this counter
// and a sync sets it, and the sales board is then expected to show it as the role's coins.
constexpr Tid kSodaGold = 7300;
// Each id repeats that of a flow in SocialGame's text, and Player::Run sends it as the flow to
// execute. Change one side without the other and the request names no such flow.
constexpr Tid kRequest = 13443, kAccept = 13444, kLike = 13445, kDelete = 13446, kDetails = 13447, kSuggest = 13448;

// The limits are part of the tests: with Friends = 2, two acceptances fill a list, and with Likes
// = 5, a second like to the same friend meets the repeat limit and not the daily count. The
// StartupTable names Friend.Create, which clients may not run themselves. FriendLikes searches for
// the exact text "static Likes = 5", so its spelling and spacing matter too.
std::string SocialGame() {
  return SmallGame().append(R"(
table StartupTable
  9  flowTid=Friend.Create
properties OnFriend = 5
  FRIEND_LIST
  FRIEND_REQUEST_LIST
  FRIEND_GIVE_LIKES_COUNT
  FRIEND_TODAY_LIKE_FRIEND_LIST
  FRIEND_GET_LIKES
  FRIEND_TODAY_BE_LIKED_FRIEND_LIST
  FRIEND_BE_LIKED_LAST_TIME

entity Friend = 13441
  static Likes = 5
  static Friends = 2
  flow Create = 13442  allowClientExecute=false
    UPGRADE
  flow Request = 13443
    role = CLIENT_PARAM_INT64
    F_FRIEND_SEND_REQUEST  UID=role MAX_COUNT=Friends
  flow Accept = 13444
    role = CLIENT_PARAM_INT64
    F_FRIEND_ACCEPT_REQUEST  UID=role MAX_COUNT=Friends
  flow Like = 13445
    role = CLIENT_PARAM_INT64
    F_FRIEND_GIVE_A_LIKE  UID=role MAX_COUNT=Likes
  flow Delete = 13446
    role = CLIENT_PARAM_INT64
    F_FRIEND_DELETE  UID=role
  flow Details = 13447
    F_FRIEND_UPDATE_ROLE_DATA_FOR_FRIEND_LIST
  flow Suggest = 13448
    F_FRIEND_UPDATE_ROLE_DATA_FOR_REFERRING_LIST

properties Billboard = 6  target=Group
  G_BILLBOARD_SODA_SELL_RANK

table ManagementScaleUnlockTable
  Angler
table CounterTypeTable
  CounterTypeCode.GOLD_BY_SODA_SELL
table CounterTable
  SodaGold = 7300  type=CounterTypeCode.GOLD_BY_SODA_SELL
)");
}

// Gives the uid of the first entity whose tid is FRIEND, and 0 if there is none; Player::Enter
// treats 0 as a failure.
Uid FriendEntity(const RoleState& state) {
  for (const auto& [uid, entity] : state.logic.entity_map()) {
    if (entity.tid() == EntityCodeCode::FRIEND) return uid;
  }
  return 0;
}

// A property that is missing reads as an empty list. An IsEmpty check therefore holds both for a
// list that was emptied and for one that was never sent.
std::vector<int64_t> ListIn(const google::protobuf::Map<int64_t, pb::any_value>& properties, Tid propertyTid) {
  const auto found = properties.find(propertyTid);
  if (found == properties.end()) return {};
  // A list of numbers travels as the one repeated field of its message.
  const auto list = ParseMessage<pb::data_sync::int64_array>(found->second.value());
  return {list.value().begin(), list.value().end()};
}

// A missing property reads as 0, so an expected 0 does not tell an unset number from one set to 0.
int64_t NumberIn(const google::protobuf::Map<int64_t, pb::any_value>& properties, Tid propertyTid) {
  const auto found = properties.find(propertyTid);
  return found == properties.end() ? 0 : found->second.int64_value();
}

/// A player with a role of its own.
struct Player {
  Player(int port, const std::string& account) : port(port), account(account) { Enter(); }

  /// On a new connection, which takes the role over.
  void Enter() {
    // Replaces the old client, so references into it die here. The state is the login reply's and
    // stays as it is until the next Enter: what changes in between must be read from a reply or
    // from Pushed.
    client.emplace(port);
    state = client->LogIn(account);
    id = client->roleId;
    friendUid = FriendEntity(state);
    ASSERT_NE(friendUid, 0);
  }

  // Sends one flow of the friend entity and returns its reply, whether the flow held or failed.
  // The role parameter goes along even when it is 0; Details and Suggest read no parameter, so for
  // them it makes no difference.
  pb::net_tarnwick_back Run(Tid flowTid, Uid other = 0) {
    pb::net_tarnwick request;
    pb::net_tarnwick_single& flow = *request.add_requests();
    flow.set_entity_uid(friendUid);
    flow.set_flow_id(flowTid);
    pb::any_value& role =
        *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
    role.set_id(DataStructureCode::INT64);
    role.set_int64_value(other);
    return client->Ask(Cmd::TarnwickDo, request, ++seq);
  }

  /// Requests after which the letters sent to the role are in: what they change is pushed after the first reply, and
  /// read with the second.
  void Look() {
    pb::net_lookup_role_info ask;
    ask.set_role_id(id);
    for (int request = 0; request < 2; ++request) client->Ask(Cmd::LookupRoleInfo, ask, ++seq);
  }

  /// The friend entity's properties, as the last push of the server's own changes left them.
  google::protobuf::Map<int64_t, pb::any_value> Pushed() {
    // Needs a push that has already been read and that holds the friend entity, so tests call Look
    // first. It keeps giving the same push until a newer one comes, and hence does not prove that
    // anything was saved.
    return client->LastPush(Port::TarnwickChange).entity_map().at(friendUid).dynamic_property();
  }

  int port;
  std::string account;
  std::optional<WireClient> client;
  RoleState state;
  Uid id = 0;
  Uid friendUid = 0;
  // Raised before each request, so the first one after the login carries 2. It is not set back by
  // Enter and goes on counting over later connections.
  int64_t seq = 1;
};

// The server is declared first because members are built in order and both players connect to its
// port as they are built. They are destroyed in reverse, so the clients go before the server.
class Friends : public testing::Test {
 protected:
  LocalServer server{SocialGame()};
  Player ann{server.Port(), "ann"};
  Player bob{server.Port(), "bob"};
};

TEST_F(Friends, ARequestAnAcceptanceALikeAndADeletionReachTheOtherRole) {
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  // The request's reply goes to Ann alone. Bob's client learns of it only after requests of his
  // own, hence a Look before each check of what the other side received.
  bob.Look();
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ElementsAre(ann.id));

  const pb::net_tarnwick_back accepted = bob.Run(kAccept, ann.id);
  ASSERT_TRUE(accepted.status());
  // The one who accepts finds both changes in the reply itself: Ann joins his friends and leaves
  // his requests. Ann's own list changes by letter, which her Look takes.
  const auto& bobs = accepted.entity_map().at(bob.friendUid).dynamic_property();
  EXPECT_THAT(ListIn(bobs, Property::FRIEND_LIST), ElementsAre(ann.id));
  EXPECT_THAT(ListIn(bobs, Property::FRIEND_REQUEST_LIST), IsEmpty());
  ann.Look();
  EXPECT_THAT(ListIn(ann.Pushed(), Property::FRIEND_LIST), ElementsAre(bob.id));

  ASSERT_TRUE(ann.Run(kLike, bob.id).status());
  // One like of the five allowed is spent, so it is the repeat to the same friend that is refused.
  // Bob's count of 1 below shows that the refused like sent no letter.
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
  // Created just before the suggestions, so that there is someone to suggest: Ann is the asker and
  // Bob her friend already, which leaves this role alone.
  Player cid(server.Port(), "cid");
  ASSERT_TRUE(ann.Run(kSuggest).status());
  const pb::net_lookup_roles_info_back suggested = ann.client->LastPush(Port::UpdateRoleDataForReferringList);
  ASSERT_EQ(suggested.roles_size(), 1);
  EXPECT_EQ(suggested.roles(0).role_id(), cid.id);

  ASSERT_TRUE(bob.Run(kDelete, ann.id).status());
  ann.Look();
  EXPECT_THAT(ListIn(ann.Pushed(), Property::FRIEND_LIST), IsEmpty());
}

TEST_F(Friends, AUnitThatNamesNoRoleFailsWithItsFlowAndChangesNothing) {
  struct Case {
    Tid flow;
    Uid other;
    int64_t error;  // 0: a silent failure
  };
  // Ann and Bob are strangers here, so accepting, liking and deleting have nothing to work on and
  // fail without an error code. The three requests fail on the role they name: none, an unknown
  // one, and Ann herself.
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
    // A silent failure is held to its false status and its empty entity map alone; its error field
    // is not compared.
    if (refused.error != 0) EXPECT_EQ(reply.error(), refused.error) << refused.flow << " " << refused.other;
    EXPECT_EQ(reply.entity_map_size(), 0);
  }
  // Forgets earlier pushes, so that a change seen after the Look could come only from a letter
  // that a refused flow had sent.
  bob.client->TakePushIds();
  bob.Look();
  EXPECT_THAT(bob.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));
}

TEST_F(Friends, ARoleAwayFindsItsLettersAtItsLoginOnce) {
  // Closes the connection, so what Ann sends now has to wait for the next login.
  bob.client.reset();  // bob leaves
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());  // asked twice, listed once

  bob.Enter();
  const auto& properties = bob.state.logic.entity_map().at(bob.friendUid).dynamic_property();
  EXPECT_THAT(ListIn(properties, Property::FRIEND_REQUEST_LIST), ElementsAre(ann.id));
  // The second login would show Ann twice if the first had left her letters to be applied again,
  // and not at all if it had listed them without saving.
  bob.Enter();
  EXPECT_THAT(ListIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST),
              ElementsAre(ann.id));
}

TEST_F(Friends, ALoginHoldsAllTheLettersThatWaitedAndNoPushGoesAheadOfIt) {
  Database shared(server.Data() / "server");
  Mailbox mailbox(shared);
  Player cid(server.Port(), "cid");
  struct Case {
    Player* addressee;
    int letters, senders;
    size_t listed, left;
  };
  // A login takes sixteen batches at most: the rest waits for the next request.
  const size_t kAtLogin = 16 * Mailbox::kMostAtOnce;
  // In the second case i = 0 to 109 are the first letters of 110 senders, and i = 110 to 140 are
  // second letters of 31 of them, numbered 2. The list stops at kMostFriendRequests, yet no letter
  // is left: those that add nothing are used up as well. The third case posts one letter more than
  // a login takes, and that one remains.
  for (const Case& each : {Case{&bob, 70, 70, 70, 0}, Case{&cid, 141, 110, kMostFriendRequests, 0},
                           Case{&ann, int(kAtLogin) + 1, 110, kMostFriendRequests, 1}}) {
    each.addressee->client.reset();
    for (int i = 0; i < each.letters; ++i) {
      // Some senders ask twice, and are listed once.
      mailbox.Post({.to = each.addressee->id,
                    .kind = Letter::Kind::Request,
                    .from = 5000 + i % each.senders,
                    .time = 1 + i,
                    .number = 1 + i / each.senders});
    }
    each.addressee->Enter();
    // Bound after Enter, which puts a new client in place of the one before.
    WireClient& client = *each.addressee->client;
    EXPECT_THAT(client.TakePushIds(), IsEmpty()) << each.letters;
    const auto& properties = each.addressee->state.logic.entity_map().at(each.addressee->friendUid).dynamic_property();
    EXPECT_EQ(ListIn(properties, Property::FRIEND_REQUEST_LIST).size(), each.listed) << each.letters;
    EXPECT_EQ(mailbox.For(each.addressee->id).size(), each.left) << each.letters;
    // For Ann this takes the letter that was left over. Her list is full by then, so the letter
    // changes nothing and no push is due.
    each.addressee->Look();
    EXPECT_THAT(client.TakePushIds(), IsEmpty()) << each.letters;
  }
}

TEST_F(Friends, WhatALetterChangesIsPushedAfterTheReplyThatItFollows) {
  Player cid(server.Port(), "cid");
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  bob.Look();
  // Two requests wait while Bob accepts Ann's: the acceptance's reply holds Bob's friends as they were before them,
  // and the push after it holds what the later of the two left.
  constexpr Uid kStranger = 5000;
  Database shared(server.Data() / "server");
  // Posted straight into the mailbox, so that both letters are waiting when Bob's next request
  // arrives.
  Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = cid.id, .time = 1, .number = 1});
  Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = kStranger, .time = 2, .number = 1});
  // Drops the pushes of the Look above, which brought Ann's request. The ids taken later then
  // belong to the acceptance and what follows it.
  bob.client->TakePushIds();
  const pb::net_tarnwick_back accepted = bob.Run(kAccept, ann.id);
  ASSERT_TRUE(accepted.status());
  EXPECT_THAT(ListIn(accepted.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST),
              IsEmpty());
  EXPECT_THAT(bob.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));

  bob.Look();
  // Two letters were taken and one change is pushed, which holds both senders. It also holds Ann
  // as a friend, so the letters were applied on top of the acceptance and did not overwrite it.
  EXPECT_THAT(bob.client->TakePushIds(), ElementsAre(Port::TarnwickChange.id));
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ElementsAre(cid.id, kStranger));
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_LIST), ElementsAre(ann.id));
}

/// Of the role's file: how many rows it has, in all or of one kind.
int64_t RowsIn(const LocalServer& server, Uid roleId, std::optional<RoleStore::Kind> kind = std::nullopt) {
  // A second handle on a file that the server's own process may have open, hence AllProcesses. It
  // is closed when the function returns.
  StoreFile file(Database::RoleFolderIn(server.Data() / "server") / Format("{0}.sqlite", roleId),
                 StoreFile::Users::AllProcesses, {});
  const auto rows = kind ? file.Query("SELECT COUNT(*) FROM state WHERE kind = ?", static_cast<int64_t>(*kind))
                         : file.Query("SELECT COUNT(*) FROM state");
  // The count comes back as text; -1 stands for one that is no number, and fails the comparisons
  // with real counts.
  return ParseInt64(rows.at(0).at(0)).value_or(-1);
}

TEST_F(Friends, LettersTakenLeaveARowForEachSenderAndNoneForEachLetter) {
  Database shared(server.Data() / "server");
  Mailbox mailbox(shared);
  // Reads the state of the last login, so a new value shows only after bob.Enter().
  const auto likes = [&] {
    return NumberIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_GET_LIKES);
  };
  const auto like = [&](Uid from, int64_t number) {
    mailbox.Post({.to = bob.id, .kind = Letter::Kind::Like, .from = from, .time = number, .number = number});
  };
  bob.client.reset();
  const int64_t rows = RowsIn(server, bob.id);
  // number % 3 spreads the letters over the senders 5000, 5001 and 5002. Sender 5000 gets the
  // numbers 3, 6 and so on up to 300, which the next step builds on.
  for (int64_t number = 1; number <= 300; ++number) like(5000 + number % 3, number);
  bob.Enter();
  EXPECT_EQ(likes(), 300);
  // Three senders may add three rows at most; a row for each letter would add 300.
  EXPECT_LE(RowsIn(server, bob.id), rows + 3);

  // One posted again after a crash is still known as taken, and a later one is not.
  bob.client.reset();
  // Sender 5000 has been taken up to 300. Number 3 is not above that and is skipped, while 301 is
  // above it and counts, so the likes go from 300 to 301.
  like(5000, 3);
  like(5000, 301);
  bob.Enter();
  EXPECT_EQ(likes(), 301);

  // A file of an older server holds a row for each letter taken; it is folded at the next login.
  bob.client.reset();
  {
    // The block closes the file before Bob logs in and the server works on it.
    StoreFile file(Database::RoleFolderIn(server.Data() / "server") / Format("{0}.sqlite", bob.id),
                   StoreFile::Users::AllProcesses, {});
    for (int64_t number = 1; number <= 5; ++number) {
      file.Query("INSERT INTO state VALUES (?, 6000, ?, CAST('' AS BLOB))",
                 static_cast<int64_t>(RoleStore::Kind::LetterTaken), number);
    }
  }
  // The rows above mark 1 to 5 of sender 6000 as taken, so 5 is skipped and 6 counts: 301 becomes
  // 302. That shows the folding kept what the old rows knew.
  like(6000, 5);
  like(6000, 6);
  bob.Enter();
  EXPECT_EQ(likes(), 302);
  EXPECT_EQ(RowsIn(server, bob.id, RoleStore::Kind::LetterTaken), 0);
}

/// With a text that a role keeps, to bring its save near the bound of its login reply.
std::string NotedSocialGame() {
  // The id 900160 is repeated in Note, which sets this property; the two have to agree.
  return SocialGame().append(R"(
properties Notes = 7  target=Group
  Note = 900160  structure=STRING
)");
}

// Sets the whole text, so a later note replaces the earlier one instead of adding to it. The
// length must not be negative, as the cast would turn it into a huge size.
pb::data_sync Note(int64_t bytes) {
  pb::data_sync sync;
  pb::any_value& value = (*sync.mutable_update_dynamic_properties())[900160];
  value.set_id(DataStructureCode::STRING);
  value.set_string_value(std::string(static_cast<size_t>(bytes), 'x'));
  return sync;
}

// Only a role's own requests may bring it to the bound of its login reply. A letter that would take it over is
// dropped: nothing that others send can keep it out.
TEST(Mail, ALetterThatWouldNotFitInTheLoginReplyIsDroppedAndTheRoleStillLogsIn) {
  LocalServer server{NotedSocialGame()};
  Player ann{server.Port(), "ann"};
  Player bob{server.Port(), "bob"};
  const Path folder = server.Data() / "server";
  // Opens the role's store anew at each call, so it measures what is saved at that moment: the
  // bytes still free in the login reply.
  const auto room = [&] { return RoleStore::kMostReplyBytes - RoleStore(folder, bob.id).LoginBytes(); };
  // Room for a few requests, not for ten.
  int64_t note = room() - 1000;
  ASSERT_TRUE(bob.client->Ask(Cmd::DataSync, Note(note), ++bob.seq).state());
  // The first note leaves about 1000 bytes, less what storing it costs. The second corrects for
  // that by measuring: with 950 left, the note grows by 930 and about 20 remain. The assertion
  // below allows for a few bytes more of overhead.
  note += room() - 20;
  ASSERT_TRUE(bob.client->Ask(Cmd::DataSync, Note(note), ++bob.seq).state());
  ASSERT_THAT(room(), testing::AllOf(testing::Ge(0), testing::Le(20)));

  bob.client.reset();
  Database shared(folder);
  constexpr int kLetters = 10;
  for (int i = 0; i < kLetters; ++i) {
    Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = 7000 + i, .time = 1 + i, .number = 1});
  }
  // The first login takes the letters; the second shows that what it saved can still be sent and
  // that the dropped ones do not come back.
  for (int login = 0; login < 2; ++login) {
    bob.Enter();
    const std::vector<int64_t> listed =
        ListIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST);
    EXPECT_THAT(listed.size(), testing::AllOf(testing::Gt(0u), testing::Lt(size_t{kLetters}))) << login;
    // Dropped letters leave the mailbox too. If they stayed, they would be tried again at every
    // login.
    EXPECT_THAT(Mailbox(shared).For(bob.id), IsEmpty());
    EXPECT_GE(room(), 0);
  }
  // 7009 is the last of the ten senders, whose letter comes when the room has already been used
  // up.
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("drops a letter of role 7009 to role"));

  // Nor does one sent while the role plays refuse its requests; the sender's flow holds, and so does its save.
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  bob.Look();
  EXPECT_GE(room(), 0);
  ann.Enter();
}

TEST_F(Friends, ALetterPostedAgainAfterACrashIsTakenOnce) {
  // Ann's process posted a like and died before it could forget it, so her next request posts it again.
  RoleStore store(server.Data() / "server", ann.id);
  Letter letter{.to = bob.id, .kind = Letter::Kind::Like, .time = 1};
  store.Transact([&] { store.KeepLetter(letter); });
  Database shared(server.Data() / "server");
  Mailbox(shared).Post(letter);
  bob.Look();
  EXPECT_EQ(NumberIn(bob.Pushed(), Property::FRIEND_GET_LIKES), 1);
  // Ann's store still holds the letter as unposted, so her request posts a second copy and then
  // forgets it.
  ann.Look();
  EXPECT_THAT(store.UnpostedLetters(), IsEmpty());

  // Takes the second copy, which must leave the mailbox without being counted.
  bob.Look();
  EXPECT_THAT(Mailbox(shared).For(bob.id), IsEmpty());
  // Reads the count from the save. Pushed would not do here, since it would go on showing the
  // earlier push.
  bob.Enter();
  EXPECT_EQ(NumberIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_GET_LIKES), 1);
}

TEST_F(Friends, AFullFriendListRefusesOneMoreOnEitherSide) {
  Player cid(server.Port(), "cid");
  Player dan(server.Port(), "dan");
  for (Player* other : {&ann, &cid, &dan}) ASSERT_TRUE(other->Run(kRequest, bob.id).status());
  // Bob has to ask while his list still has room, because a full role may not ask, as the end of
  // this test shows. Ann needs this request to have something to accept.
  ASSERT_TRUE(bob.Run(kRequest, ann.id).status());
  bob.Look();
  ASSERT_TRUE(bob.Run(kAccept, cid.id).status());
  ASSERT_TRUE(bob.Run(kAccept, dan.id).status());
  // Cid and Dan have filled Bob's two places, so it is his own limit that refuses Ann.
  const pb::net_tarnwick_back full = bob.Run(kAccept, ann.id);
  EXPECT_FALSE(full.status());
  EXPECT_EQ(full.error(), Error::F_FRIEND_ACCEPT_REQUEST_FRIEND_COUNT_LIMIT);

  // Bob's saved list is read for Ann's acceptance.
  ann.Look();
  // Ann has no friends yet, so her own list has room. The refusal comes from the other side and
  // has its own error code.
  const pb::net_tarnwick_back theirs = ann.Run(kAccept, bob.id);
  EXPECT_FALSE(theirs.status());
  EXPECT_EQ(theirs.error(), Error::F_FRIEND_ACCEPT_REQUEST_FRIEND_COUNT_LIMIT_FOR_OTHER);

  // Nor may it ask anyone new.
  Player eve(server.Port(), "eve");
  EXPECT_FALSE(bob.Run(kRequest, eve.id).status());
  eve.Look();
  EXPECT_THAT(eve.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));
}

TEST(FriendLikes, ARoleGivesNoMoreLikesADayThanItsTableSays) {
  std::string game = SocialGame();
  // 16 is the length of the text replaced. Should SocialGame no longer contain it, find gives npos
  // and replace throws, so the test cannot run on with the old limit.
  game.replace(game.find("static Likes = 5"), 16, "static Likes = 1");
  LocalServer server{game};
  Player ann{server.Port(), "ann"};
  Player bob{server.Port(), "bob"};
  Player cid{server.Port(), "cid"};
  // A like needs a friend, so both friendships are made first. Ann's Look after the loop brings
  // her the two acceptances.
  for (Player* other : {&bob, &cid}) {
    ASSERT_TRUE(ann.Run(kRequest, other->id).status());
    other->Look();
    ASSERT_TRUE(other->Run(kAccept, ann.id).status());
  }
  ann.Look();
  ASSERT_TRUE(ann.Run(kLike, bob.id).status());
  // Cid has had no like from Ann, so this is not a repeat: the one like of the day went to Bob.
  const pb::net_tarnwick_back second = ann.Run(kLike, cid.id);
  EXPECT_FALSE(second.status());
  EXPECT_EQ(second.error(), Error::F_FRIEND_GIVE_A_LIKE_COUNT_LIMIT);
  cid.Look();
  EXPECT_EQ(NumberIn(cid.Pushed(), Property::FRIEND_GET_LIKES), 0);
}

TEST_F(Friends, ALetterToARoleThatIsGoneIsDroppedWithALogLine) {
  RoleStore store(server.Data() / "server", ann.id);
  Letter letter{.to = 999, .kind = Letter::Kind::Like, .time = 1};
  // Kept in Ann's store directly, because a flow that names role 999 is refused before it would
  // write a letter.
  store.Transact([&] { store.KeepLetter(letter); });
  ann.Look();  // posts what the role has kept

  EXPECT_THAT(store.UnpostedLetters(), IsEmpty());
  Database shared(server.Data() / "server");
  // The letter is gone from both places, so it is not posted again at each of Ann's requests, nor
  // does it wait for a role that will never log in.
  EXPECT_THAT(Mailbox(shared).For(999), IsEmpty());
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("to role 999, which is gone"));
}

TEST_F(Friends, ANameThatWouldShowOthersSomethingElseIsRefusedAsABlankOne) {
  const auto rename = [&](std::string_view name) {
    pb::nick_name_change request;
    request.set_name(std::string(name));
    return ann.client->Ask(Cmd::NickNameChange, request, ++ann.seq).state();
  };
  using namespace std::string_view_literals;
  // Three sorts are refused: control characters and line breaks, marks that change the direction
  // of text, and names made up wholly of characters that show nothing. The sv suffix keeps the
  // length of the literal, without which the first name would end at its zero byte.
  for (const std::string_view name :
       {"A\0B"sv, "\x1B[31mRed"sv, "Ann\r\nAdmin"sv, "\tAnn"sv, "a\u2028b"sv, "\u202Eexe.gnp"sv, "a\u2067b"sv,
        "\u200E"sv, "\u200B\u200C\u200D"sv, "\uFEFF"sv, "\u3164"sv, "\u3164 \uFFA0"sv, "\u00AD\u2060"sv, "\u2800"sv,
        "\u2800 \u2800"sv, "\u115F\u1160\u2800"sv, " "sv, ""sv}) {
    EXPECT_FALSE(rename(name)) << testing::PrintToString(std::string(name));
  }
  // A zero-width joiner is refused when nothing visible is with it, but accepted here, where it
  // joins two emoji into one.
  for (const std::string_view name : {"Ann Lee"sv, "小明"sv, "\U0001F469\u200D\U0001F680 Ann"sv}) {
    EXPECT_TRUE(rename(name)) << name;
  }
  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  EXPECT_EQ(bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq).nick_name(), "\U0001F469\u200D\U0001F680 Ann");
}

class Boards : public Friends {
 protected:
  /// Roles that the server holds no file for, only their rows on the board.
  void Enter(const std::vector<std::pair<Uid, RoleFigures>>& roles, int64_t periodStart) {
    // The test writes to the database that the server's processes share, so these rows appear on
    // the boards without any login.
    Database shared(server.Data() / "server");
    Board board(shared);
    for (const auto& [roleId, figures] : roles) board.Enter(roleId, figures, periodStart);
  }
  static RoleFigures Figures(int64_t level, int64_t shipLevel, int64_t shipExp, int64_t sellCoin = 0) {
    return {.name = "x", .level = level, .shipLevel = shipLevel, .shipExp = shipExp, .sellCoin = sellCoin};
  }
  // Always asked by Ann. The request also enters her own row as she stands, so some tests call it
  // for that effect and ignore the result.
  std::vector<Uid> LevelBoard() {
    std::vector<Uid> roles;
    const pb::net_billboard_roles_info_for_level_back board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq);
    for (const auto& role : board.roles()) roles.push_back(role.role_id());
    return roles;
  }
  pb::net_billboard_roles_info_for_soda_sell_back SalesBoard() {
    return ann.client->Ask(Cmd::UpdateBillboardSodaSell, {}, ++ann.seq);
  }
  // The coins are added to what the counter holds. The role's row on the board follows when the
  // server next enters it, for instance at a board request of that role.
  void Sell(Player& player, int64_t coins) {
    pb::net_counter_change sale;
    sale.set_counter_id(kSodaGold);
    sale.set_value(coins);
    ASSERT_TRUE(player.client->Ask(Cmd::CounterAdd, sale, ++player.seq).state());
  }
};

TEST_F(Boards, TheLevelBoardRanksByLevelThenShipLevelThenExperienceAndIsBounded) {
  // The start of the current sales period and not the present moment. Rows are entered under it,
  // and the board's reply names it as its start time.
  const int64_t now = SodaSellPeriodStart(Clock::WallMilliseconds());
  Enter({{900, Figures(3, 1, 5)}, {901, Figures(3, 2, 0)}, {902, Figures(3, 2, 9)}, {903, Figures(2, 9, 9)}}, now);
  // 902 and 901 differ in experience alone, and 900 has more of it than 901 but a lower ship
  // level. 903 has the best ship and still comes after them, because its level is 2.
  EXPECT_THAT(LevelBoard(), ElementsAre(902, 901, 900, 903, ann.id, bob.id));

  std::vector<std::pair<Uid, RoleFigures>> many;
  // Enough roles of level 5 to fill the board alone, so the rows of lower level fall off it. They
  // are equal in all figures, and the one with the lowest id comes first.
  for (Uid role = 1000; role < 1000 + Board::kLength; ++role) many.emplace_back(role, Figures(5, 0, 0));
  Enter(many, now);
  EXPECT_EQ(ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).start_time(), now);
  const std::vector<Uid> bounded = LevelBoard();
  ASSERT_EQ(bounded.size(), size_t{Board::kLength});
  EXPECT_EQ(bounded.front(), 1000);
}

TEST_F(Boards, ARenameIsConfirmedWhileAnotherProcessHoldsTheSharedFileAndReachesTheBoardAfter) {
  Database shared(server.Data() / "server");
  // Takes SQLite's write lock on the shared file and holds it until COMMIT, so the server cannot
  // write to the board while it handles the rename.
  shared.Query("BEGIN IMMEDIATE");
  usleep(1'100'000);  // the board takes a role's change once a second at most
  pb::nick_name_change rename;
  rename.set_name("Annie");
  // Confirmed although the board cannot be written: a busy shared file must not cost the role its
  // own change.
  EXPECT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state());
  shared.Query("COMMIT");
  // The log line shows that the change was put off and not lost; Ann's board request below is the
  // next request, which brings it to the board.
  server.Process().AwaitOutput("will try again at the next request");

  const auto board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).roles();
  const auto own = std::ranges::find(board, ann.id, &pb::net_billboard_role_info_for_level::role_id);
  ASSERT_NE(own, board.end());
  EXPECT_EQ(own->nick_name(), "Annie");
  ann.client->LogIn("ann");
  EXPECT_EQ(ann.client->summary.name(), "Annie");
}

// A sync whose values change no flow's outcome still changes the role's figures.
TEST_F(Boards, ASyncThatChangesOnlyAFigureReachesTheBoard) {
  // Without this first entry the later one could reach the board merely because Ann was new to it.
  LevelBoard();  // enters ann as she stands
  pb::data_sync sold;
  (*sold.mutable_update_task_counters())[kSodaGold] = 50;
  ASSERT_TRUE(ann.client->Ask(Cmd::DataSync, sold, ++ann.seq).state());
  LevelBoard();

  // Asked by Bob, so the 50 coins are read from the shared board and not from what Ann's own
  // process knows.
  const auto board = bob.client->Ask(Cmd::UpdateBillboardSodaSell, {}, ++bob.seq).roles();
  const auto own = std::ranges::find(board, ann.id, &pb::net_billboard_role_info_for_soda_sell::role_id);
  ASSERT_NE(own, board.end());
  EXPECT_EQ(own->sell_coin(), 50);
}

TEST_F(Boards, TheSalesBoardHoldsThisPeriodsSellersAndTheRoleKeepsItsRank) {
  const int64_t period = SodaSellPeriodStart(Clock::WallMilliseconds());
  Enter({{900, Figures(1, 0, 0, 70)}, {901, Figures(1, 0, 0, 30)}}, period);
  // Seven days in milliseconds. With 999 coins this role would lead the board if earlier periods
  // counted.
  Enter({{902, Figures(1, 0, 0, 999)}}, period - 7 * 24 * 3'600'000);  // last week's
  Sell(ann, 50);
  Sell(bob, 30);
  bob.client->Ask(Cmd::UpdateBillboardLevel, {}, ++bob.seq);  // a role's own board request enters it at once

  const pb::net_billboard_roles_info_for_soda_sell_back board = SalesBoard();
  EXPECT_EQ(board.start_time(), period);
  std::vector<std::pair<Uid, int64_t>> ranked;
  for (const auto& role : board.roles()) ranked.emplace_back(role.role_id(), role.sell_coin());
  EXPECT_THAT(ranked, ElementsAre(std::pair<Uid, int64_t>(900, 70), std::pair<Uid, int64_t>(ann.id, 50),
                                  std::pair<Uid, int64_t>(bob.id, 30), std::pair<Uid, int64_t>(901, 30)));
  // Ann's request for the board also ranks her: 50 coins put her second after 900. The rank
  // belongs to the role and not to an entity, so it is read from the role's own attributes, and
  // the login below shows that it was saved.
  const pb::net_tarnwick_change rank = ann.client->LastPush(Port::TarnwickChange);
  EXPECT_EQ(NumberIn(rank.dynamic_attribute(), Property::G_BILLBOARD_SODA_SELL_RANK), 2);
  ann.Enter();
  EXPECT_EQ(NumberIn(ann.state.logic.dynamic_property_map(), Property::G_BILLBOARD_SODA_SELL_RANK), 2);
}

// The level is that of the management scale: the counter value of its last task that is over.
TEST_F(Boards, AManagementScaleTaskThatIsOverRaisesTheLevel) {
  pb::data_sync done;
  pb::task& angler = *(*done.mutable_update_tasks())[4001].add_value();
  angler.set_tid(4001);
  angler.set_state(4);  // over
  ASSERT_TRUE(ann.client->Ask(Cmd::DataSync, done, ++ann.seq).state());
  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  // A role without a finished task of this kind shows level 1, as the card test below expects. Bob
  // asks, so this is the level others see.
  EXPECT_EQ(bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq).level(), 2);
}

TEST_F(Boards, ACardShowsTheRolesFiguresAndAnUnknownRoleIsAnsweredFalse) {
  Sell(ann, 40);
  pb::nick_name_change rename;
  rename.set_name("Ann");
  ASSERT_TRUE(ann.client->Ask(Cmd::NickNameChange, rename, ++ann.seq).state());

  pb::net_lookup_role_info ask;
  ask.set_role_id(ann.id);
  const pb::net_lookup_role_info_back info = bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq);
  EXPECT_TRUE(info.status());
  EXPECT_EQ(info.nick_name(), "Ann");
  EXPECT_EQ(info.level(), 1);
  EXPECT_GT(info.active_time(), 0);
  const pb::net_lookup_role_info_extension_back card = bob.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++bob.seq);
  EXPECT_TRUE(card.status());
  EXPECT_EQ(card.role_id(), ann.id);
  EXPECT_EQ(card.nick_name(), "Ann");
  EXPECT_EQ(card.level(), 1);

  // An id that no role has, zero and a negative one are answered alike: a false status with the
  // asked id sent back, and no error that would end the asker's session.
  for (const Uid unknown : {Uid{999}, Uid{0}, Uid{-4}}) {
    ask.set_role_id(unknown);
    const pb::net_lookup_role_info_back none = bob.client->Ask(Cmd::LookupRoleInfo, ask, ++bob.seq);
    EXPECT_FALSE(none.status()) << unknown;
    EXPECT_EQ(none.role_id(), unknown);
    EXPECT_FALSE(bob.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++bob.seq).status()) << unknown;
  }
}

TEST_F(Boards, ARoleWhoseFileCannotBeReadIsToOthersOneThatIsNotThere) {
  constexpr Uid kDamaged = 900;
  // A file at the role's usual place that is no SQLite database, so that opening it as a role's
  // save fails.
  WriteFile(server.Data() / "server/roles/900.sqlite", std::string(4096, 'x'));
  Enter({{kDamaged, Figures(1, 0, 0)}}, SodaSellPeriodStart(Clock::WallMilliseconds()));

  // The suggestions leave it out, and the flow that asked for them holds.
  ASSERT_TRUE(ann.Run(kSuggest).status());
  const pb::net_lookup_roles_info_back suggested = ann.client->LastPush(Port::UpdateRoleDataForReferringList);
  ASSERT_EQ(suggested.roles_size(), 1);
  EXPECT_EQ(suggested.roles(0).role_id(), bob.id);

  pb::net_lookup_role_info ask;
  ask.set_role_id(kDamaged);
  EXPECT_FALSE(ann.client->Ask(Cmd::LookupRoleInfo, ask, ++ann.seq).status());
  EXPECT_FALSE(ann.client->Ask(Cmd::LookupRoleInfoExtension, ask, ++ann.seq).status());
  // This lookup is answered with an error, which the client throws, where the two above give a
  // false status.
  EXPECT_THAT([&] { ann.client->Ask(Cmd::LookupShipBaseInfo, ask, ++ann.seq); },
              testing::ThrowsMessage<base::Error>(testing::HasSubstr("1001001")));
  // The asker plays on.
  ASSERT_TRUE(ann.Run(kDetails).status());
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("900.sqlite cannot be read"));
}

}  // namespace
}  // namespace server
