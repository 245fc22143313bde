/*
 * Checks friend requests, likes and the rewards for them. The steps work on stored lists and
 * counters, while sent requests are also told to the friend state through a callback, which
 * SentRequests records. Some limits hold only for the day, so the clock is moved to lift them.
 */
#include "orvanta/time/time.h"
#include "rules/base/player_role.h"
#include "rules/logic/social/friend_utility.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

/// The roles that the friend state was told of, in order. Any thread.
class SentRequests {
 public:
  SentRequests() { FriendUtility::RequestSent = &Note; }
  ~SentRequests() { FriendUtility::RequestSent = nullptr; }
  static std::vector<Uid> Told() {
    const std::lock_guard lock(s_Mutex);
    return s_Told;
  }

 private:
  static void Note(Uid role) {
    // The callback may run on another thread than the test that reads the list.
    const std::lock_guard lock(s_Mutex);
    s_Told.push_back(role);
  }
  static inline std::mutex s_Mutex;
  static inline std::vector<Uid> s_Told;
};

class Friends : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature(R"(FRIEND_LIST FRIEND_REQUEST_LIST FRIEND_GIVE_LIKES_COUNT FRIEND_TODAY_LIKE_FRIEND_LIST
                      FRIEND_GET_LIKES FRIEND_LIKES_LAST_GET_REWARD FRIEND_TODAY_BE_LIKED_FRIEND_LIST
                      FRIEND_BE_LIKED_LAST_TIME FRIEND_REFERRING_FLUSH_TIMES)",
                 "table FriendLikesTable\n  1  get_likes=[10, 30, 60] reward=[TenGold, TwoWood, TenGold]");
    Set(Prop::FRIEND_LIST, IdList::New(Numbers{5, 6, 7}));
  }
};

TEST_F(Friends, ARequestIsToldOnlyOnceItHasGoneOut) {
  constexpr std::string_view kAsk = "F_FRIEND_SEND_REQUEST UID=given.1";
  const SentRequests sent;
  PlayerRole::SetUid(1);
  ExpectRefused(kAsk, {{"to oneself", {1}, ErrorCode::F_FRIEND_SEND_REQUEST_ROLE_OWNER_LIMIT}});
  // No flush is allowed, so the second step fails and the request before it must not be told.
  ExpectRefused(std::string(kAsk) + "\nF_FRIEND_REFERRING_FLUSH MAX_FLUSH_TIMES=0", {{"by a later step", {8}}});
  // Waits for outstanding work; without it an empty list could just mean that the message is still
  // on its way.
  Settle();
  EXPECT_THAT(sent.Told(), testing::IsEmpty());

  ASSERT_TRUE(Try(kAsk, {8}) && RunAgain());
  Settle();
  EXPECT_EQ(sent.Told(), (std::vector<Uid>{8, 8}));
}

TEST_F(Friends, AcceptingOnlyDropsTheRequestOfSomeoneWhoIsAFriend) {
  constexpr std::string_view kAccept = "F_FRIEND_ACCEPT_REQUEST UID=given.1";
  ExpectRefused(kAccept, {{"no requests", {8}}});
  // 5 is already a friend and 8 is not. Accepting both removes only 5 from the requests.
  Set(Prop::FRIEND_REQUEST_LIST, IdList::New(Numbers{5, 8}));
  EXPECT_TRUE(Try(kAccept, {8}) && Try(kAccept, {5}));
  EXPECT_EQ(Stored(Prop::FRIEND_REQUEST_LIST), "[8]");
  ExpectRefused(kAccept, {{"a friend who has not asked", {6}}});

  // Before the friends are known, an acceptance changes nothing, and makes up no list of them.
  Set(Prop::FRIEND_LIST, Any());
  EXPECT_TRUE(Try(kAccept, {8}));
  EXPECT_FALSE(Property(Prop::FRIEND_LIST));
  EXPECT_EQ(Stored(Prop::FRIEND_REQUEST_LIST), "[8]");
}

TEST_F(Friends, LikesAndSuggestionsAreLimitedUntilTheNextDay) {
  constexpr std::string_view kLike = "F_FRIEND_GIVE_A_LIKE MAX_COUNT=2 UID=given.1";
  constexpr std::string_view kSuggest = "F_FRIEND_REFERRING_FLUSH MAX_FLUSH_TIMES=1";
  ASSERT_TRUE(Try(kLike, {5}) && Try(kSuggest));
  ExpectRefused(kLike, {{"twice", {5}, ErrorCode::F_FRIEND_GIVE_A_LIKE_REPEAT_LIMIT}, {"a stranger", {8}}});
  ASSERT_TRUE(Try(kLike, {6}));
  ExpectRefused(kLike, {{"a third", {7}, ErrorCode::F_FRIEND_GIVE_A_LIKE_COUNT_LIMIT}});
  ExpectRefused(kSuggest, {{"a second"}});

  Set(Prop::FRIEND_TODAY_BE_LIKED_FRIEND_LIST, IdList::New(Numbers{7}));
  // The last like was received today, so the flush keeps the list until a day has passed.
  Set(Prop::FRIEND_BE_LIKED_LAST_TIME, Time::LocalNowMillisecond());
  ASSERT_TRUE(Try("F_FRIEND_DAILY_FLUSH"));
  EXPECT_EQ(Stored(Prop::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), "[7]");
  Clock::Advance(Time::DAY);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Stored(Prop::FRIEND_TODAY_BE_LIKED_FRIEND_LIST), "[]");
  EXPECT_TRUE(Try(kLike, {5}) && Try(kSuggest));
}

TEST_F(Friends, RewardsForLikesAreTakenOneRungAtATime) {
  // 45 likes reach the rungs at 10 and 30 but not the one at 60. The first run gives gold, the
  // second wood, and the third is refused.
  Set(Prop::FRIEND_GET_LIKES, 45);
  ASSERT_TRUE(Try("F_FRIEND_GET_LIKES_REWARD\nRESOURCE_HANDLE_OUTPUT CONTAINER=0"));
  EXPECT_EQ(Owned("Wood"), 0);
  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(RunAgain());
  Set(Prop::FRIEND_GET_LIKES, 60);
  // The first of these runs takes the rung at 60. The second finds none left, yet passes and gives
  // nothing, so the gold stays at 20.
  EXPECT_TRUE(RunAgain() && RunAgain());
  EXPECT_EQ(Owned("Gold"), 20);
  EXPECT_EQ(Owned("Wood"), 2);
}

}  // namespace
}  // namespace rules::logic
