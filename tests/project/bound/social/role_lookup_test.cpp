#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "project/singletons/community/friend_implement.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "support/binding/binding_test.h"
#include "support/rules/scripted_server.h"

namespace project {
namespace {

constexpr int64_t kOwnRole = 7, kAnn = 41, kNobody = 99;

class RoleLookups : public GameClientTest {
 protected:
  void SetUp() override {
    StartClient({&TypeOf<BindingDriver>(), &TypeOf<FriendImplement>()});
    DPRoleUid::SetRoleUid(kOwnRole);
    found = AddBound<DPStorageForBool>("DPStorageForBool");
    role = AddBound<DPStorageForInt64>("DPStorageForInt64");
    nick = AddBound<DPStorageForString>("DPStorageForString");
    level = AddBound<DPStorageForInt64>("DPStorageForInt64");
    Settle();
  }

  Ptr<DataRenderer> Fire(std::string_view name, FieldValues fields, bool listening = false) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>(Format("Project.Tarnwick.DataRenderer.{0}", name), fields);
    if (listening) renderer->OpenEventListen();
    Settle();
    renderer->Do();
    Settle();
    return renderer;
  }
  /// Answers the lookup that the client has just sent.
  template <class Reply>
  void Answer(int64_t cmd, const Reply& reply) {
    const pb::c2s request = NextRequest();
    ASSERT_EQ(request.cmd(), cmd);
    server.Reply(request, reply);
    Drain();
    Settle();
  }

  Ptr<DPStorageForBool> found;
  Ptr<DPStorageForInt64> role;
  Ptr<DPStorageForString> nick;
  Ptr<DPStorageForInt64> level;
};

TEST_F(RoleLookups, TheOwnRoleIsFoundAtOnceAndAnotherAfterTheServersAnswer) {
  Fire("DRFriendLookupRole",
       {{"dataProvider", Given(Int64::New(kOwnRole))}, {"resultStorage", found}, {"roleStorage", role}});
  EXPECT_TRUE(Shown<Boolean>(found));
  EXPECT_EQ(Shown<Int64>(role), kOwnRole);

  // Shows Ann's name and level from the cache, once a lookup has filled it.
  Fire("DRFriendUpdateInfo",
       {{"dataProvider", Given(Int64::New(kAnn))}, {"nickStorage", nick}, {"levelStorage", level}}, true);
  Fire("DRFriendLookupRole",
       {{"dataProvider", Given(Int64::New(kNobody))}, {"resultStorage", found}, {"roleStorage", role}});
  EXPECT_FALSE(Shown<Boolean>(found));  // written before the request
  pb::net_lookup_role_info_back nobody;
  nobody.set_role_id(kNobody);
  Answer(Cmd::LookupRoleInfo.id, nobody);
  EXPECT_FALSE(Shown<Boolean>(found));
  EXPECT_EQ(Shown<Int64>(role), kNobody);
  EXPECT_EQ(Shown<String>(nick), "");

  Fire("DRFriendLookupRole", {{"dataProvider", Given(Int64::New(kAnn))}, {"resultStorage", found}});
  pb::net_lookup_role_info_back ann;
  ann.set_role_id(kAnn);
  ann.set_status(true);
  ann.set_level(12);
  Answer(Cmd::LookupRoleInfo.id, ann);
  EXPECT_TRUE(Shown<Boolean>(found));
  EXPECT_EQ(Shown<String>(nick), DPRoleName::DefaultName());  // she has no name of her own
  EXPECT_EQ(Shown<Int64>(level), 12);
}

TEST_F(RoleLookups, ALookupAnsweredAfterItsScreenClosedStillFillsTheCache) {
  const Ptr<DataRenderer> lookup =
      Fire("DRFriendLookupRole", {{"dataProvider", Given(Int64::New(kAnn))}, {"resultStorage", found}});
  DestroyNow(lookup->Owner());
  Settle();
  pb::net_lookup_role_info_back ann;
  ann.set_role_id(kAnn);
  ann.set_status(true);
  ann.set_level(12);
  Answer(Cmd::LookupRoleInfo.id, ann);
  const std::optional<FriendImplement::RoleInfo> info = FriendImplement::GetRoleInfo(kAnn);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Level, 12);
  EXPECT_TRUE(Shown<Boolean>(found));
}

TEST_F(RoleLookups, ACardIsShownOnlyForARoleThatExists) {
  const Ptr<DPStorageForDictionary> coins = AddBound<DPStorageForDictionary>(
      "DPStorageForDictionary", {{"typeName", "orvanta|" + TypeOf<Dictionary<int64_t, Int64>>().FullName()}});
  Settle();
  const FieldValues fields = {{"dataProvider", Given(Int64::New(kAnn))},
                              {"nickStorage", nick},
                              {"levelStorage", level},
                              {"dailyActivitySellCoinStorage", coins}};
  Fire("DRRoleLookupInfoExtension", fields);
  pb::net_lookup_role_info_extension_back card;
  card.set_role_id(kAnn);
  card.set_nick_name("Ann");
  card.set_level(5);
  Answer(Cmd::LookupRoleInfoExtension.id, card);  // status false
  EXPECT_EQ(Shown<String>(nick), "");

  Fire("DRRoleLookupInfoExtension", fields);
  card.set_status(true);
  (*card.mutable_daily_activity_sell_coin_map())[1700] = 30;
  Answer(Cmd::LookupRoleInfoExtension.id, card);
  EXPECT_EQ(Shown<String>(nick), "Ann");
  EXPECT_EQ(Shown<Int64>(level), 5);
  const Ptr<ICollectionDictionary> shown = Cast<ICollectionDictionary>(coins->Value());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Count(), 1);
}

TEST_F(RoleLookups, ARenameReadsFalseUntilTheServerAcceptsItAndOnlyThenChangesTheName) {
  DPRoleName::SetRoleName("Old");
  found->SetValue(true);
  for (const bool accepted : {false, true}) {
    Fire("DRRoleNameChange", {{"dataProvider", Given(String::New("New"))}, {"statusStorage", found}});
    EXPECT_FALSE(Shown<Boolean>(found));  // at once, while it is pending
    pb::nick_name_change_back reply;
    reply.set_state(accepted);
    Answer(Cmd::NickNameChange.id, reply);
    EXPECT_EQ(Shown<Boolean>(found), accepted);
    EXPECT_EQ(DPRoleName::RoleName(), accepted ? "New" : "Old");
  }
}

TEST_F(RoleLookups, ARenameThatTheServerAcceptsAfterItsScreenClosedStillChangesTheName) {
  DPRoleName::SetRoleName("Old");
  const Ptr<DataRenderer> renderer =
      Fire("DRRoleNameChange", {{"dataProvider", Given(String::New("New"))}, {"statusStorage", found}});
  DestroyNow(renderer->Owner());
  Settle();
  pb::nick_name_change_back reply;
  reply.set_state(true);
  Answer(Cmd::NickNameChange.id, reply);
  EXPECT_EQ(DPRoleName::RoleName(), "New");
  EXPECT_TRUE(Shown<Boolean>(found));
}

}  // namespace
}  // namespace project
