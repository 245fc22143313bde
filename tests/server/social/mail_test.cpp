// What one role does to another reaches it as a letter: at once while it plays, at its login while it is away.
#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "server/social/friends.h"
#include "server/store/database.h"
#include "server/store/mailbox.h"
#include "support/server/social_game.h"

namespace server {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Property = logic::DynamicPropertyCode;

TEST_F(Friends, ARoleAwayFindsItsLettersAtItsLoginOnce) {
  bob.client.reset();  // bob leaves
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());  // asked twice, listed once

  bob.Enter();
  const auto& properties = bob.state.logic.entity_map().at(bob.friendUid).dynamic_property();
  EXPECT_THAT(ListIn(properties, Property::FRIEND_REQUEST_LIST), ElementsAre(ann.id));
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
    WireClient& client = *each.addressee->client;
    EXPECT_THAT(client.TakePushIds(), IsEmpty()) << each.letters;
    const auto& properties = each.addressee->state.logic.entity_map().at(each.addressee->friendUid).dynamic_property();
    EXPECT_EQ(ListIn(properties, Property::FRIEND_REQUEST_LIST).size(), each.listed) << each.letters;
    EXPECT_EQ(mailbox.For(each.addressee->id).size(), each.left) << each.letters;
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
  Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = cid.id, .time = 1, .number = 1});
  Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = kStranger, .time = 2, .number = 1});
  bob.client->TakePushIds();
  const pb::net_tarnwick_back accepted = bob.Run(kAccept, ann.id);
  ASSERT_TRUE(accepted.status());
  EXPECT_THAT(ListIn(accepted.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST),
              IsEmpty());
  EXPECT_THAT(bob.client->TakePushIds(), testing::Not(testing::Contains(Port::TarnwickChange.id)));

  bob.Look();
  EXPECT_THAT(bob.client->TakePushIds(), ElementsAre(Port::TarnwickChange.id));
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ElementsAre(cid.id, kStranger));
  EXPECT_THAT(ListIn(bob.Pushed(), Property::FRIEND_LIST), ElementsAre(ann.id));
}

/// Of the role's file: how many rows it has, in all or of one kind.
int64_t RowsIn(const LocalServer& server, Uid roleId, std::optional<RoleStore::Kind> kind = std::nullopt) {
  StoreFile file(Database::RoleFileIn(server.Data() / "server", roleId), StoreFile::Users::AllProcesses, {});
  const auto rows = kind ? file.Query("SELECT COUNT(*) FROM state WHERE kind = ?", static_cast<int64_t>(*kind))
                         : file.Query("SELECT COUNT(*) FROM state");
  return ParseInt64(rows.at(0).at(0)).value_or(-1);
}

TEST_F(Friends, LettersTakenLeaveARowForEachSenderAndNoneForEachLetter) {
  Database shared(server.Data() / "server");
  Mailbox mailbox(shared);
  const auto likes = [&] {
    return NumberIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_GET_LIKES);
  };
  const auto like = [&](Uid from, int64_t number) {
    mailbox.Post({.to = bob.id, .kind = Letter::Kind::Like, .from = from, .time = number, .number = number});
  };
  bob.client.reset();
  const int64_t rows = RowsIn(server, bob.id);
  for (int64_t number = 1; number <= 300; ++number) like(5000 + number % 3, number);
  bob.Enter();
  EXPECT_EQ(likes(), 300);
  EXPECT_LE(RowsIn(server, bob.id), rows + 3);

  // One posted again after a crash is still known as taken, and a later one is not.
  bob.client.reset();
  like(5000, 3);
  like(5000, 301);
  bob.Enter();
  EXPECT_EQ(likes(), 301);

  // A file of an older server holds a row for each letter taken; it is folded at the next login.
  bob.client.reset();
  {
    StoreFile file(Database::RoleFileIn(server.Data() / "server", bob.id), StoreFile::Users::AllProcesses, {});
    for (int64_t number = 1; number <= 5; ++number) {
      file.Query("INSERT INTO state VALUES (?, 6000, ?, CAST('' AS BLOB))",
                 static_cast<int64_t>(RoleStore::Kind::LetterTaken), number);
    }
  }
  like(6000, 5);
  like(6000, 6);
  bob.Enter();
  EXPECT_EQ(likes(), 302);
  EXPECT_EQ(RowsIn(server, bob.id, RoleStore::Kind::LetterTaken), 0);
}

// A like names its sender among today's likers; the list is of one day, and the day's first like begins it, also
// while the role is away and has not had its daily reset.
TEST_F(Friends, TodaysLikersAreThoseOfTheDayOfTheLatestLike) {
  Database shared(server.Data() / "server");
  Mailbox mailbox(shared);
  constexpr int64_t kHour = 3'600'000, kDay = 24 * kHour;
  const int64_t morning = 10 * kDay + kHour;  // 9 o'clock of a day, in UTC+8
  const auto like = [&](Uid from, int64_t time) {
    mailbox.Post({.to = bob.id, .kind = Letter::Kind::Like, .from = from, .time = time, .number = 1});
  };
  const auto friendProperties = [&] { return bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(); };

  bob.client.reset();
  like(5000, morning);
  like(5001, morning + kDay);
  like(5002, morning + kDay + kHour);
  bob.Enter();
  EXPECT_EQ(NumberIn(friendProperties(), Property::FRIEND_GET_LIKES), 3);
  EXPECT_THAT(ListIn(friendProperties(), Property::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), ElementsAre(5001, 5002));
  EXPECT_EQ(NumberIn(friendProperties(), Property::FRIEND_BE_LIKED_LAST_TIME), morning + kDay + kHour);

  // One of the day before that comes late still counts, and is none of today's.
  bob.client.reset();
  like(5003, morning + kHour);
  bob.Enter();
  EXPECT_EQ(NumberIn(friendProperties(), Property::FRIEND_GET_LIKES), 4);
  EXPECT_THAT(ListIn(friendProperties(), Property::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), ElementsAre(5001, 5002));
  EXPECT_EQ(NumberIn(friendProperties(), Property::FRIEND_BE_LIKED_LAST_TIME), morning + kDay + kHour);

  // A sender whose clock was set back dates its letters after its last: a like dated days ahead is taken as of now,
  // and the likes of today that follow it are today's.
  for (const auto& [from, time] : {std::pair<Uid, int64_t>(5004, Clock::WallMilliseconds() + 2 * kDay),
                                   std::pair<Uid, int64_t>(5005, Clock::WallMilliseconds())}) {
    bob.client.reset();
    like(from, time);
    bob.Enter();
  }
  EXPECT_THAT(ListIn(friendProperties(), Property::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), ElementsAre(5004, 5005));
  EXPECT_LE(NumberIn(friendProperties(), Property::FRIEND_BE_LIKED_LAST_TIME), Clock::WallMilliseconds());
}

/// With a text that a role keeps, to bring its save near the bound of its login reply.
std::string NotedSocialGame() {
  return SocialGame().append(R"(
properties Notes = 7  target=Group
  Note = 900160  structure=STRING
)");
}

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
  const auto room = [&] { return RoleStore::kMostReplyBytes - RoleStore(folder, bob.id).LoginBytes(); };
  // Room for a few requests, not for ten.
  int64_t note = room() - 1000;
  ASSERT_TRUE(bob.client->Ask(Cmd::DataSync, Note(note), ++bob.seq).state());
  note += room() - 20;
  ASSERT_TRUE(bob.client->Ask(Cmd::DataSync, Note(note), ++bob.seq).state());
  ASSERT_THAT(room(), testing::AllOf(testing::Ge(0), testing::Le(20)));

  bob.client.reset();
  Database shared(folder);
  constexpr int kLetters = 10;
  for (int i = 0; i < kLetters; ++i) {
    Mailbox(shared).Post({.to = bob.id, .kind = Letter::Kind::Request, .from = 7000 + i, .time = 1 + i, .number = 1});
  }
  for (int login = 0; login < 2; ++login) {
    bob.Enter();
    const std::vector<int64_t> listed =
        ListIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST);
    EXPECT_THAT(listed.size(), testing::AllOf(testing::Gt(0u), testing::Lt(size_t{kLetters}))) << login;
    EXPECT_THAT(Mailbox(shared).For(bob.id), IsEmpty());
    EXPECT_GE(room(), 0);
  }
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("drops a letter of role 7009 to role"));

  // Nor does one sent while the role plays refuse its requests; the sender's flow holds, and so does its save. What
  // the role is told of the letter is what it kept of it.
  bob.client->TakePushIds();
  ASSERT_TRUE(ann.Run(kRequest, bob.id).status());
  bob.Look();
  EXPECT_GE(room(), 0);
  const auto has = [](const std::vector<int64_t>& values, int64_t value) {
    return std::ranges::find(values, value) != values.end();
  };
  bool toldOfAnn = false;
  if (has(bob.client->TakePushIds(), Port::TarnwickChange.id)) {
    const pb::net_tarnwick_change push = bob.client->LastPush(Port::TarnwickChange);
    toldOfAnn =
        push.entity_map().contains(bob.friendUid) && has(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), ann.id);
  }
  bob.Enter();
  const auto& kept = bob.state.logic.entity_map().at(bob.friendUid).dynamic_property();
  EXPECT_EQ(toldOfAnn, has(ListIn(kept, Property::FRIEND_REQUEST_LIST), ann.id));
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
  ann.Look();
  EXPECT_THAT(store.UnpostedLetters(), IsEmpty());

  bob.Look();
  EXPECT_THAT(Mailbox(shared).For(bob.id), IsEmpty());
  bob.Enter();
  EXPECT_EQ(NumberIn(bob.state.logic.entity_map().at(bob.friendUid).dynamic_property(), Property::FRIEND_GET_LIKES), 1);
}

TEST_F(Friends, ALetterToARoleThatIsGoneIsDroppedWithALogLine) {
  RoleStore store(server.Data() / "server", ann.id);
  Letter letter{.to = 999, .kind = Letter::Kind::Like, .time = 1};
  store.Transact([&] { store.KeepLetter(letter); });
  ann.Look();  // posts what the role has kept

  EXPECT_THAT(store.UnpostedLetters(), IsEmpty());
  Database shared(server.Data() / "server");
  EXPECT_THAT(Mailbox(shared).For(999), IsEmpty());
  EXPECT_THAT(server.Process().Output(), testing::HasSubstr("to role 999, which is gone"));
}

}  // namespace
}  // namespace server
