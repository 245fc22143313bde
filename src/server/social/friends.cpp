#include "server/social/friends.h"

#include "base/system/clock.h"
#include "orvanta/time/time.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/entities.schema.h"
#include "server/social/board.h"
#include "server/social/figures.h"
#include "server/store/role_store.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

using logic::IdList;
using Code = logic::DynamicPropertyCode;

Ref<Entity> FriendEntity() {
  const std::vector<Ref<Entity>> entities = TarnwickManager::Instance()->EntitiesOfKind(EntityCodeCode::FRIEND);
  return entities.empty() ? nullptr : entities.front();
}

template <class T>
Ref<T> GetOrCreate(Entity& entity, Tid propertyTid) {
  Ref<T> value = entity.GetDynamicProperty<T>(propertyTid);
  if (!value) entity.DynamicPropertyMap()->SetItem(propertyTid, value = T::New());
  return value;
}

int64_t Count(const Ref<IdList>& list) { return list ? list->Count() : 0; }

/// Adds the uid unless it is there; false if the list is full.
bool AddOnce(IdList& list, Uid uid, int64_t most) {
  if (logic::Holds(Ptr<const IdList>(&list), uid)) return true;
  if (list.Count() >= most) return false;
  list.AddItem(Int64::New(uid));
  return true;
}

std::vector<Uid> HeldList(Tid propertyTid) {
  const Ref<Entity> entity = FriendEntity();
  const Ref<IdList> list = entity ? entity->GetDynamicProperty<IdList>(propertyTid) : nullptr;
  return list ? ToPlain(list) : std::vector<Uid>{};
}

}  // namespace

bool TakeLetter(const Letter& letter) {
  const Ref<Entity> entity = FriendEntity();
  if (!entity) return false;
  switch (letter.kind) {
    case Letter::Kind::Request: {
      // A friend's request has nothing left to ask.
      if (logic::Holds(entity->GetDynamicProperty<IdList>(Code::FRIEND_LIST), letter.from)) return true;
      return AddOnce(*GetOrCreate<IdList>(*entity, Code::FRIEND_REQUEST_LIST), letter.from, kMostFriendRequests);
    }
    case Letter::Kind::Acceptance: {
      if (!AddOnce(*GetOrCreate<IdList>(*entity, Code::FRIEND_LIST), letter.from, kMostFriends)) return false;
      if (const auto requests = entity->GetDynamicProperty<IdList>(Code::FRIEND_REQUEST_LIST))
        logic::RemoveFirst(*requests, letter.from);
      return true;
    }
    case Letter::Kind::Like: {
      const Ref<Int64> likes = GetOrCreate<Int64>(*entity, Code::FRIEND_GET_LIKES);
      likes->SetValue(SaturatingAdd(likes->Value(), 1));
      // The likers are today's: the day's first like starts the list anew, also before the player's daily reset,
      // which keeps the list when the last like fell on its day. One that comes late, of an earlier day, counts
      // and is no liker of today. A sender whose clock was set back dates its letters after its last one, which
      // may be later than now: a like is never later than its taking.
      const int64_t time = std::min(letter.time, Clock::WallMilliseconds());
      const Ref<Int64> last = GetOrCreate<Int64>(*entity, Code::FRIEND_BE_LIKED_LAST_TIME);
      const int64_t lastDay = Time::GetZeroTime(last->Value() / 1000), day = Time::GetZeroTime(time / 1000);
      if (day < lastDay) return true;
      const Ref<IdList> likers = GetOrCreate<IdList>(*entity, Code::FRIEND_TODAY_BE_LIKED_FRIEND_LIST);
      if (day > lastDay) likers->Clear();
      last->SetValue(std::max(last->Value(), time));
      AddOnce(*likers, letter.from, kMostFriends);
      return true;
    }
    case Letter::Kind::Deletion: {
      if (const auto friends = entity->GetDynamicProperty<IdList>(Code::FRIEND_LIST))
        logic::RemoveFirst(*friends, letter.from);
      return true;
    }
  }
  return false;
}

std::vector<Uid> FriendsOfHeldRole() { return HeldList(Code::FRIEND_LIST); }
std::vector<Uid> RequestersOfHeldRole() { return HeldList(Code::FRIEND_REQUEST_LIST); }

int64_t SavedFriendCount(const Path& folder, Uid roleId) {
  const auto saved = RoleStore::PeekFigureRows(folder, roleId, RoleFigures::PropertyTids());
  if (!saved) return 0;
  for (const auto& [uid, entity] : saved->second.logic.entity_map()) {
    if (entity.tid() != EntityCodeCode::FRIEND) continue;
    const auto found = entity.dynamic_property().find(Code::FRIEND_LIST);
    if (found == entity.dynamic_property().end()) return 0;
    return Count(As<IdList>(ProtobufUtility::Decode(found->second)));
  }
  return 0;
}

pb::net_lookup_roles_info_back RoleDetails(const Path& folder, const std::vector<Uid>& roleIds) {
  pb::net_lookup_roles_info_back details;
  for (const Uid roleId : roleIds) {
    if (roleId <= 0) continue;
    if (const auto saved = RoleStore::PeekFigureRows(folder, roleId, RoleFigures::PropertyTids())) {
      *details.add_roles() = ShortInfo(roleId, saved->first, RoleFigures::Of(saved->first, saved->second));
    }
  }
  return details;
}

pb::net_lookup_roles_info_back SuggestedRoles(const Path& folder, Uid roleId, const std::vector<Uid>& known) {
  Database shared(folder);
  std::vector<Uid> suggested;
  for (const Uid other : Board(shared).Newest(kSuggestedRoles + static_cast<int64_t>(known.size()) + 1)) {
    if (other == roleId || std::ranges::count(known, other) > 0) continue;
    if (static_cast<int64_t>(suggested.size()) < kSuggestedRoles) suggested.push_back(other);
  }
  return RoleDetails(folder, suggested);
}

}  // namespace server
