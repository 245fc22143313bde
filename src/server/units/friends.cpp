// The server's halves of the friend units: they check the other role against the database, change the player's own
// friend entity, and send the other role its part as a letter.
#include "server/social/friends.h"
#include "base/system/clock.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/social/friend_utility.h"
#include "rules/network/commands.h"
#include "server/role/game_logic.h"

namespace server {
namespace {

using logic::IdList;
using logic::role::UID;
using Code = logic::DynamicPropertyCode;
using Unit = logic::ComputeUnitCode;

GameLogic& Held() { return *GameLogic::Current(); }

void SendLetter(Letter::Kind kind, Uid to) {
  Held().Send({.to = to, .kind = kind, .from = Held().RoleId(), .time = Clock::WallMilliseconds()});
}

/// Another role that exists.
bool IsOtherRole(Uid roleId) {
  return roleId > 0 && roleId != Held().RoleId() && logic::FriendUtility::CheckRoleExist(roleId);
}

class CUSendFriendRequest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto role = param.GetMemory<Uid>(UID);
    if (role == Held().RoleId()) return Refuse(logic::role::ROLE_OWNER_LIMIT);
    if (!IsOtherRole(role)) return Refuse(logic::role::INVALID_UID);
    const auto friends = param.GetDynamicProperty<IdList>(Code::FRIEND_LIST);
    if (logic::Holds(friends, role)) return Fail();
    if (const auto most = param.GetStaticValue<int64_t>(logic::role::MAX_COUNT); most && Count(friends) >= *most)
      return Fail();
    SendLetter(Letter::Kind::Request, role);
    return Success;
  }
  static int64_t Count(const Ref<IdList>& list) { return list ? list->Count() : 0; }
};
COMPUTE_UNIT(CUSendFriendRequest, Unit::F_FRIEND_SEND_REQUEST).Uses({Code::FRIEND_LIST});

/// Both become friends: this role now, the other when it takes the letter in.
class CUAcceptFriendRequest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto role = param.GetMemory<Uid>(UID);
    const auto requests = param.GetDynamicProperty<IdList>(Code::FRIEND_REQUEST_LIST);
    if (!requests || !logic::Holds(requests, role)) return Fail();
    if (!IsOtherRole(role)) return Fail();
    const int64_t most =
        std::min(param.GetStaticValue<int64_t>(logic::role::MAX_COUNT).value_or(kMostFriends), kMostFriends);
    const auto friends = param.GetOrCreateDynamicProperty<IdList>(Code::FRIEND_LIST);
    if (friends->Count() >= most) return Refuse(logic::role::FRIEND_COUNT_LIMIT);
    if (SavedFriendCount(Held().Folder(), role) >= most) return Refuse(logic::role::FRIEND_COUNT_LIMIT_FOR_OTHER);

    logic::RemoveFirst(*requests, role);
    if (!logic::Holds(friends, role)) friends->AddItem(Int64::New(role));
    SendLetter(Letter::Kind::Acceptance, role);
    return Success;
  }
};
COMPUTE_UNIT(CUAcceptFriendRequest, Unit::F_FRIEND_ACCEPT_REQUEST).UsesAsItReplaces();

/// The client's checks, and the friend's likes received.
class CUGiveFriendALike : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(logic::role::MAX_COUNT);
    const auto given = param.GetOrCreateDynamicProperty<Int64>(Code::FRIEND_GIVE_LIKES_COUNT);
    if (given->Value() >= most) return Refuse(logic::role::COUNT_LIMIT);
    const auto role = param.GetMemory<Uid>(UID);
    if (!logic::Holds(param.GetDynamicProperty<IdList>(Code::FRIEND_LIST), role) || !IsOtherRole(role)) return Fail();
    const auto liked = param.GetOrCreateDynamicProperty<IdList>(Code::FRIEND_TODAY_LIKE_FRIEND_LIST);
    if (logic::Holds(liked, role)) return Refuse(logic::role::REPEAT_LIMIT);

    liked->AddItem(Int64::New(role));
    given->SetValue(SaturatingAdd(given->Value(), 1));
    SendLetter(Letter::Kind::Like, role);
    return Success;
  }
};
COMPUTE_UNIT(CUGiveFriendALike, Unit::F_FRIEND_GIVE_A_LIKE).UsesAsItReplaces();

/// Both ways. A role that is gone can still be taken off the list.
class CUDeleteFriend : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto role = param.GetMemory<Uid>(UID);
    const auto friends = param.GetDynamicProperty<IdList>(Code::FRIEND_LIST);
    if (!friends || !logic::RemoveFirst(*friends, role)) return Fail();
    if (IsOtherRole(role)) SendLetter(Letter::Kind::Deletion, role);
    return Success;
  }
};
COMPUTE_UNIT(CUDeleteFriend, Unit::F_FRIEND_DELETE).Uses({Code::FRIEND_LIST});

class CUFriendListDetails : public ComputeUnit {
  Status Run(ComputeUnitParam&) override {
    Held().Announce(Port::UpdateRoleDataForFriendList.id);
    return Success;
  }
};
COMPUTE_UNIT(CUFriendListDetails, Unit::F_FRIEND_UPDATE_ROLE_DATA_FOR_FRIEND_LIST).UsesAsItReplaces();

class CUSuggestedRoleDetails : public ComputeUnit {
  Status Run(ComputeUnitParam&) override {
    Held().Announce(Port::UpdateRoleDataForReferringList.id);
    return Success;
  }
};
COMPUTE_UNIT(CUSuggestedRoleDetails, Unit::F_FRIEND_UPDATE_ROLE_DATA_FOR_REFERRING_LIST).UsesAsItReplaces();

}  // namespace
}  // namespace server
