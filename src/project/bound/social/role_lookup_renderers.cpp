// Renderers of the social screens that look other roles up on the server and show what it answers.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "orvanta/time/time.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/bound/general/state_writer.h"
#include "project/common.h"
#include "project/singletons/community/friend_implement.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"

namespace project {
namespace {

// A nickname may be empty, in a server reply as well as in the cache, and the default name then
// stands in, so no screen is given a blank name.
std::string ShownNick(const std::string& nick) { return nick.empty() ? DPRoleName::DefaultName() : nick; }

// The storages are held weakly, so each write first checks that its target is still there and
// otherwise skips it. A renderer can therefore have some storages unset and still fill the others.
// Storage and value types are deduced separately, which lets reply fields and plain literals go
// straight to SetValue.
template <class Storage, class Value>
void StoreIfSet(const Weak<Storage>& storage, const Value& value) {
  if (const Ptr<Storage> target = storage.Get()) target->SetValue(value);
}

}  // namespace

/// Whether a role id exists. The player's own answers at once; another's is false until the server says otherwise.
class DRFriendLookupRole : public SourceRenderer<Int64> {
  REFLECTED(DRFriendLookupRole);

  Input<Int64> dataProvider;
  Weak<DPStorageForInt64> roleStorage;
  // False while a lookup is pending and after one that failed; true for the player's own id or a
  // reply with a true status.
  Weak<DPStorageForBool> resultStorage;

  void Execute() override {
    const int64_t roleId = *dataProvider;
    if (roleId == DPRoleUid::RoleUid()) {
      // The result is written before the id, here and in the reply, so whatever reacts to the id
      // already finds the result that belongs to it.
      StoreIfSet(resultStorage, true);
      StoreIfSet(roleStorage, roleId);
      return;
    }
    // Clears the result of the previous id before asking. roleStorage is left alone and keeps its
    // earlier id until the reply comes.
    StoreIfSet(resultStorage, false);
    pb::net_lookup_role_info request;
    request.set_role_id(roleId);
    // The answer fills the friend cache even if the screen that asked has closed meanwhile.
    Cmd::LookupRoleInfo(request,
                        [result = resultStorage, role = roleStorage](const pb::net_lookup_role_info_back& reply) {
                          // Only success is written, since a failed status can rely on the false
                          // stored before the request. The id below is stored in both cases.
                          if (reply.status()) StoreIfSet(result, true);
                          StoreIfSet(role, reply.role_id());
                          FriendImplement::OnRoleInfoUpdate(reply);
                        });
  }
};
DESCRIBE(DRFriendLookupRole, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(roleStorage))
    .Field(FIELD(resultStorage));

/// A role's card: its ship, skin parts and daily-activity figures. A role that does not exist changes nothing.
class DRRoleLookupInfoExtension : public SourceRenderer<Int64> {
  REFLECTED(DRRoleLookupInfoExtension);

  Input<Int64> dataProvider;
  Weak<DPStorageForString> nickStorage;
  Weak<DPStorageForInt64> levelStorage;
  Weak<DPStorageForInt64> shipTidStorage;
  Weak<DPStorageForInt64> skinSuitStorage;
  Weak<DPStorageForInt64> skinHeadStorage;
  Weak<DPStorageForInt64> skinBodyStorage;
  Weak<DPStorageForInt64> dailyActivityLastTableTidStorage;
  Weak<DPStorageForDictionary> dailyActivitySellCoinStorage;

  // Only sends the request; the storages keep their values until Show receives the reply.
  void Execute() override {
    pb::net_lookup_role_info request;
    request.set_role_id(*dataProvider);
    Cmd::LookupRoleInfoExtension(request, {this, &Self::Show});
  }

  void Show(const pb::net_lookup_role_info_extension_back& reply) {
    if (!reply.status()) return;
    StoreIfSet(nickStorage, ShownNick(reply.nick_name()));
    StoreIfSet(levelStorage, reply.level());
    StoreIfSet(shipTidStorage, reply.ship_tid());
    StoreIfSet(skinSuitStorage, reply.skin_suit());
    StoreIfSet(skinHeadStorage, reply.skin_head());
    StoreIfSet(skinBodyStorage, reply.skin_body());
    StoreIfSet(dailyActivityLastTableTidStorage, reply.daily_activity_last_table_tid());
    if (const Ptr<DPStorageForDictionary> coins = dailyActivitySellCoinStorage.Get()) {
      // A new map for each reply, so days of a role shown earlier cannot linger. If one reply has
      // days 1 and 2 and the next only day 2, day 1 is gone.
      const Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
      for (const auto& [day, coin] : reply.daily_activity_sell_coin_map()) map->SetItem(day, Int64::New(coin));
      coins->SetValue(Ptr<Object>(map));
    }
  }
};
DESCRIBE(DRRoleLookupInfoExtension, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(nickStorage))
    .Field(FIELD(levelStorage))
    .Field(FIELD(shipTidStorage))
    .Field(FIELD(skinSuitStorage))
    .Field(FIELD(skinHeadStorage))
    .Field(FIELD(skinBodyStorage))
    .Field(FIELD(dailyActivityLastTableTidStorage))
    .Field(FIELD(dailyActivitySellCoinStorage));

/// A role's name, level and last active time, from the friend cache; refreshed whenever that learns of roles.
class DRFriendUpdateInfo : public StateWriter<Int64> {
  REFLECTED(DRFriendUpdateInfo);

  Weak<DPStorageForString> nickStorage;
  Weak<DPStorageForInt64> levelStorage;
  /// Milliseconds.
  Weak<DPStorageForInt64> activeTimeStorage;
  /// The player's own level.
  Input<Int64> levelDataProvider;

  // Listens before the base class initialises, so an update raised during that step is already
  // heard. The event handler is Execute itself, which reads the role again whichever roles were
  // updated.
  void Initialize() override {
    Listen(FriendImplement::OnInfosUpdate, &Self::Execute);
    StateWriter::Initialize();
  }

  void Execute() override {
    const int64_t roleId = *dataProvider;
    // The player's own entry bypasses the cache: the name comes from DPRoleName and the level from
    // levelDataProvider, or 0 when that gives none.
    if (roleId == DPRoleUid::RoleUid()) {
      StoreIfSet(nickStorage, ShownNick(DPRoleName::RoleName()));
      StoreIfSet(levelStorage, levelDataProvider.Or(0));
      // The player counts as active at this moment. The time is taken once per run and does not
      // advance until the next Execute.
      StoreIfSet(activeTimeStorage, Time::NowMillisecond());
      return;
    }
    const std::optional<FriendImplement::RoleInfo> info = FriendImplement::GetRoleInfo(roleId);
    // A role the cache does not hold writes nothing, and no request is sent from here; the next
    // OnInfosUpdate tries again.
    if (!info) return;
    StoreIfSet(nickStorage, ShownNick(info->NickName));
    StoreIfSet(levelStorage, info->Level);
    StoreIfSet(activeTimeStorage, info->ActiveTime);
  }
};
DESCRIBE(DRFriendUpdateInfo, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(nickStorage))
    .Field(FIELD(levelStorage))
    .Field(FIELD(activeTimeStorage))
    .Field(FIELD(levelDataProvider));

}  // namespace project
