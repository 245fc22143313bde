// Friends, requests and likes received come from the server. These units check the player's actions, and keep the daily
// counts.
#include "orvanta/time/time.h"
#include "rules/base/player_role.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/social/friend_utility.h"
#include "rules/table/social.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

// Guards the player's social actions with limits and lists held in dynamic properties. Sending a
// request and accepting one change little here, while likes and suggestion refreshes are counted
// against limits that come from the unit's static values. The likes given and the friends liked
// today grow together, and the daily flush resets both along with the refresh count. The reward
// unit works on likes received, and remembers the last threshold it paid out.
constexpr Tid kFriends = DynamicPropertyCode::FRIEND_LIST;
// Today's.
constexpr Tid kLikesGiven = DynamicPropertyCode::FRIEND_GIVE_LIKES_COUNT;
constexpr Tid kFriendsLiked = DynamicPropertyCode::FRIEND_TODAY_LIKE_FRIEND_LIST;
constexpr Tid kSuggestionRefreshes = DynamicPropertyCode::FRIEND_REFERRING_FLUSH_TIMES;

class CUFFriendSendRequest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto role = param.GetMemory<Uid>(role::UID);
    if (role == PlayerRole::Uid()) return Refuse(role::ROLE_OWNER_LIMIT);
    // The callback runs later than this unit, so it captures the uid by value and looks at the
    // hook only when it is called. Nothing is told of a request that fails.
    TarnwickManager::Instance()->WhenRequestSucceeds([role] {
      if (FriendUtility::RequestSent) FriendUtility::RequestSent(role);
    });
    return Success;
  }
};
COMPUTE_UNIT(CUFFriendSendRequest, ComputeUnitCode::F_FRIEND_SEND_REQUEST);

/// The server makes the friendship. Only a request from someone who is a friend already is dealt with here.
class CUFFriendAcceptRequest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto role = param.GetMemory<Uid>(role::UID);
    const auto requests = param.RequireDynamicProperty<IdList>(DynamicPropertyCode::FRIEND_REQUEST_LIST);
    // For someone who is not a friend yet, this succeeds and leaves the request list alone. For a
    // friend it succeeds only if a request from that uid was there to remove.
    return SucceedIf(!Holds(param.GetDynamicProperty<IdList>(kFriends), role) || RemoveFirst(*requests, role));
  }
};
COMPUTE_UNIT(CUFFriendAcceptRequest, ComputeUnitCode::F_FRIEND_ACCEPT_REQUEST)
    .Uses({kFriends, DynamicPropertyCode::FRIEND_REQUEST_LIST});

class CUFFriendGiveALike : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::MAX_COUNT);
    const auto given = param.GetOrCreateDynamicProperty<Int64>(kLikesGiven);
    // With a limit of 5, a count of 4 still passes and becomes 5, and the next like is refused.
    if (given->Value() >= most) return Refuse(role::COUNT_LIMIT);
    const auto role = param.GetMemory<Uid>(role::UID);
    // Membership is checked only where a friend list exists.
    if (const auto friends = param.GetDynamicProperty<IdList>(kFriends); friends && !Holds(friends, role))
      return Fail();
    const auto liked = param.GetOrCreateDynamicProperty<IdList>(kFriendsLiked);
    if (Holds(liked, role)) return Refuse(role::REPEAT_LIMIT);

    // The list and the count must change together: the list stops a second like for the same
    // friend, and the count stops likes beyond the limit.
    liked->AddItem(Int64::New(role));
    given->SetValue(given->Value() + 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFFriendGiveALike, ComputeUnitCode::F_FRIEND_GIVE_A_LIKE).Uses({kFriends, kLikesGiven, kFriendsLiked});

/// Takes the lowest reward of the ladder that has not been taken.
class CUFFriendGetLikesReward : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (FriendLikesTable::Get().empty()) ThrowMissingInStep("a row of FriendLikesTable");
    const FriendLikesTable& ladder = FriendLikesTable::Get().front();
    const auto taken = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::FRIEND_LIKES_LAST_GET_REWARD);
    // What is stored is the threshold last paid, not its position. With thresholds {10, 50, 100}
    // and 10 stored, the search stops at 50. It takes the first larger value, so the column has to
    // be in ascending order.
    const auto next = std::ranges::find_if(ladder.get_likes, [&](int64_t likes) { return likes > taken->Value(); });
    // Once the whole ladder has been taken, the unit succeeds without staging anything.
    if (next == ladder.get_likes.end()) return Success;
    if (ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::FRIEND_GET_LIKES)) < *next) return Fail();

    // Rewards stand at the same positions as their thresholds, so the second threshold pays
    // reward[1]. One run pays one step, even if the likes would reach several.
    StageResources(param, Inventory().ParsePackage(ladder.reward[next - ladder.get_likes.begin()]));
    taken->SetValue(*next);
    return Success;
  }
};
COMPUTE_UNIT(CUFFriendGetLikesReward, ComputeUnitCode::F_FRIEND_GET_LIKES_REWARD)
    .Uses({DynamicPropertyCode::FRIEND_GET_LIKES, DynamicPropertyCode::FRIEND_LIKES_LAST_GET_REWARD});

class CUFFriendDailyFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    for (const Tid property : {kLikesGiven, kSuggestionRefreshes}) {
      // A count that was never made is left unmade, as the units that use it create it themselves.
      if (const auto count = param.GetDynamicProperty<Int64>(property)) count->SetValue(0);
    }
    ClearProperty(param, kFriendsLiked);
    // Likes may have arrived today, before the player did.
    const int64_t lastLike = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::FRIEND_BE_LIKED_LAST_TIME));
    // Both times are reduced to the start of their day. A like from earlier today keeps the list
    // of today's likers, and one from a previous day clears it.
    if (Time::GetZeroTime(lastLike / 1000) != Time::GetZeroTime(Time::LocalNow())) {
      ClearProperty(param, DynamicPropertyCode::FRIEND_TODAY_BE_LIKED_FRIEND_LIST);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFFriendDailyFlush, ComputeUnitCode::F_FRIEND_DAILY_FLUSH)
    .Uses({kLikesGiven, kFriendsLiked, kSuggestionRefreshes, DynamicPropertyCode::FRIEND_BE_LIKED_LAST_TIME,
           DynamicPropertyCode::FRIEND_TODAY_BE_LIKED_FRIEND_LIST});

class CUFFriendReferringFlush : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::MAX_FLUSH_TIMES);
    const auto refreshes = param.GetOrCreateDynamicProperty<Int64>(kSuggestionRefreshes);
    // Checked before counting, so a refused refresh does not use up another try.
    if (refreshes->Value() >= most) return Fail();
    refreshes->SetValue(refreshes->Value() + 1);
    return Success;
  }
};
COMPUTE_UNIT(CUFFriendReferringFlush, ComputeUnitCode::F_FRIEND_REFERRING_FLUSH).Uses({kSuggestionRefreshes});

// These codes need a declared unit for flows to name, but no class of their own in this program,
// so they share EmptyStep.
ON_LOAD(FriendServerSteps) {
  using Code = ComputeUnitCode;
  DeclareUnit<EmptyStep>("CUFFriendDelete", Code::F_FRIEND_DELETE);
  DeclareUnit<EmptyStep>("CUFFriendUpdateRoleDataForFriendList", Code::F_FRIEND_UPDATE_ROLE_DATA_FOR_FRIEND_LIST);
  DeclareUnit<EmptyStep>("CUFFriendUpdateRoleDataForReferringList", Code::F_FRIEND_UPDATE_ROLE_DATA_FOR_REFERRING_LIST);
}

}  // namespace
}  // namespace rules::logic
