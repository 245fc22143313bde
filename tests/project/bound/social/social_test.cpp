/*
 * Runs bound providers for the level board, letters, like stages and friend requests against a
 * simulated session and checks what they show as their data changes. One fixture feeds the board
 * through server replies, the other installs small tables and logs in first. The tests keep a
 * provider bound, change the data it relies on, let a step pass and read it again. Besides values
 * they compare object identity and life counters, since rows and records are shared or recycled
 * objects.
 */
#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "project/singletons/community/billboard.h"
#include "project/singletons/community/friend_implement.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/structure/records/player.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

class Boards : public SingletonTest {
 protected:
  static constexpr Uid kPlayer = 6;

  void SetUp() override {
    StartSingletons("");
    DPRoleUid::SetRoleUid(kPlayer);
  }
  // Plays one whole board update: request, expected command, reply, then a step so that bound
  // providers catch up. The order of the ids is the ranking. Call it after LogIn; calling it again
  // makes the earlier board the one that changes are measured against.
  void LevelBoard(const std::vector<int64_t>& roles) {
    Billboard::UpdateLevelBillboard();
    Expect(Cmd::UpdateBillboardLevel);
    pb::net_billboard_roles_info_for_level_back reply;
    for (const int64_t id : roles) reply.add_roles()->set_role_id(id);
    server.Reply(request, reply);
    Digest();
    Step();
  }
};

TEST_F(Boards, RoleListsAreRewrittenInPlaceAndThePlayersPlaceFollows) {
  LogIn();
  LevelBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const auto roles = AddBound("DPBillboardLevelRoleList");
  const auto rank = AddBound("DPBillboardLevelPlayerRank");
  const auto first = Cast<ICollectionList>(roles->Value())->GetItem(0);
  // Places count from 0, so role 6 in 1 to 10 stands at 5.
  EXPECT_EQ(Shown<Int64>(rank), 5);

  // The board is about to shrink from ten rows to seven. Holding the last row by Ref lets the test
  // read its Life afterwards, and a changed Life is the sign that the row was recycled.
  const Ref<Object> shed = Cast<ICollectionList>(roles->Value())->GetItem(9);
  const int32_t shedLife = shed->Life();
  LevelBoard({10, 9, 8, 7, 1, 2, 3});
  EXPECT_THAT(NumbersOf(roles), ElementsAre(10, 9, 8, 7, 1, 2, 3));
  EXPECT_TRUE(Same(Cast<ICollectionList>(roles->Value())->GetItem(0), first)) << "the first row keeps its object";
  EXPECT_NE(shed->Life(), shedLife) << "a row that the board sheds is recycled";
  EXPECT_EQ(Shown<Int64>(rank), -1) << "the player dropped off";
  // Growing from seven rows to nine covers the opposite case: rows have to be added, and role 6
  // comes back in second place, so the rank goes from -1 to 1.
  LevelBoard({10, 6, 8, 7, 1, 2, 3, 11, 12});
  EXPECT_THAT(NumbersOf(roles), ElementsAre(10, 6, 8, 7, 1, 2, 3, 11, 12));
  EXPECT_EQ(Shown<Int64>(rank), 1);

  const int32_t firstLife = first->Life();
  DestroyNow(roles->Owner());
  Step();
  EXPECT_NE(first->Life(), firstLife) << "the rows go with the list";
}

TEST_F(Boards, ChangesNeedTwoUpdatesAndThePlayersGoesToTheStorage) {
  LogIn();
  LevelBoard({1, 2, 3, 4, 5, 6});
  const auto storage = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto changes = AddBound("DPBillboardLevelRankChangeList", {{"storageForPlayer", Ptr<DataProvider>(storage)}});
  storage->Value();
  // After a single update there is no earlier board to compare with, hence no changes at all
  // rather than a list of zeros.
  EXPECT_THAT(NumbersOf(changes), IsEmpty());

  LevelBoard({1, 6, 3, 4, 5, 2, 9});
  // A change is the new place minus the old one, so a climb is negative: role 6 goes from 5 to 1
  // and gets -4, role 2 goes from 1 to 5 and gets 4.
  EXPECT_THAT(NumbersOf(changes), ElementsAre(0, -4, 0, 0, 0, 4, 0)) << "a new role has 0";
  EXPECT_EQ(Shown<Int64>(storage), -4);
  LevelBoard({9, 1});
  // The comparison is with the update just before, not the first one: role 9 moves from 6 to 0,
  // which is -6, and role 1 from 0 to 1.
  EXPECT_THAT(NumbersOf(changes), ElementsAre(-6, 1));
  EXPECT_EQ(Shown<Int64>(storage), -4) << "kept while the player is off the board";
}

class Mailbox : public SingletonTest {
 protected:
  void SetUp() override {
    // Package 501 has content, 502 is empty and 999 has no row, so letters 11 and 12 carry an
    // attachment while 13 and 14 do not.
    StartSingletons(R"(
table ResourcePackageTable
  501  resource=[1] count=[1]
  502  resource=[] count=[]
table LetterInfoTable
  11  resources=501
  12  resources=501
  13  resources=999
  14  resources=502
table FriendLikesTable
  1  get_likes=[10, 30, 60] reward=[7001, 7003, 7006]
  2  get_likes=[1] reward=[1]
)");
    LogIn();
    Step();
  }
  // Builds a letter that carries its own resources instead of naming a table row. The tests give
  // such records negative ids, which keeps them apart from the table tids 11 to 14 when both share
  // a list or a flag map.
  static Ref<DSLetter> Letter(int64_t id, bool withResources) {
    Ref<DSLetter> letter = DSLetter::New();
    letter->Members().Id->SetValue(id);
    if (withResources) letter->Members().Resources->SetItem(1, Int64::New(3));
    return letter;
  }
};

TEST_F(Mailbox, LettersWithAttachmentsCountUntilTheirFlagIsTrue) {
  const Ref<List<Object>> letters = List<Object>::New();
  for (const Tid tid : {11, 12, 13, 14}) letters->AddItem(Int64::New(tid));
  letters->AddItem(Letter(-1, false));
  const Ref<Dictionary<int64_t, Boolean>> collected = Dictionary<int64_t, Boolean>::New();
  collected->SetItem(11, Boolean::New(true));
  const auto count = AddBound("DPLetterCountForHasResource",
                              {{"dataProvider", Given(letters)}, {"getDataProvider", Given(collected)}});
  // Letter 11 has an attachment but its flag is already true, which leaves 12 as the one that
  // counts.
  EXPECT_EQ(Shown<Int64>(count), 1) << "13 names no package, 14 an empty one, the record has nothing";

  const struct {
    std::function<void()> act;
    int64_t count;
  } cases[] = {
      {[&] { collected->GetItem(11)->SetValue(false); }, 2}, {[&] { collected->SetItem(12, Boolean::New(true)); }, 1},
      {[&] { letters->AddItem(Letter(-2, true)); }, 2},      {[&] { collected->SetItem(-2, Boolean::New(true)); }, 1},
      {[&] { collected->GetItem(-2)->SetValue(false); }, 2}, {[&] { letters->DelItem(0); }, 1},
  };
  for (const auto& [act, expected] : cases) {
    act();
    Step();
    EXPECT_EQ(Shown<Int64>(count), expected);
  }

  int assigned = 0;
  // Neither change below alters the total, so the value alone could not show a recount. Counting
  // assignments to the very object the provider shows does.
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, count->Value()); });
  letters->AddItem(Int64::New(13));
  collected->SetItem(99, Boolean::New(false));
  Step();
  EXPECT_EQ(assigned, 2) << "each letter or flag added counts again, also two in one frame";
  collected->GetItem(99)->SetValue(true);
  Step();
  EXPECT_EQ(assigned, 3) << "every flag is watched, also one of no letter listed";
}

TEST_F(Mailbox, ALetterByIdFollowsItsOwnRecordOnly) {
  const Ref<List<Object>> letters = List<Object>::New();
  letters->AddItem(Letter(-1, false));
  letters->AddItem(Letter(-2, true));
  const Ref<Int64> id = Int64::New(-2);
  const auto letter = AddBound("DPLetterById", {{"dataProvider", Given(letters)}, {"idDataProvider", Given(id)}});
  const Ref<Object> shown = letter->Value();
  EXPECT_TRUE(Same(shown, letters->GetItem(1)));
  // The deletion moves record -2 from index 1 to 0; the provider has to follow the record and not
  // its position.
  letters->DelItem(0);
  Step();
  EXPECT_TRUE(Same(letter->Value(), shown)) << "another record went";
  letters->DelItem(0);
  Step();
  EXPECT_FALSE(letter->Value());
  // A different record with the same id is picked up although nothing was shown just before, so
  // the provider must keep watching the list while it has no match.
  letters->AddItem(Letter(-2, false));
  Step();
  EXPECT_TRUE(Same(letter->Value(), letters->GetItem(0)));
  id->SetValue(-5);
  Step();
  EXPECT_FALSE(letter->Value());
}

TEST_F(Mailbox, TheNextLikeStageAndRewardReadTheFirstRow) {
  const Ref<Int64> likes = Int64::New(0);
  const auto stage = AddBound("DPFriendNextLikeStage", {{"frontDataProvider", Given(likes)}});
  const auto reward = AddBound("DPFriendNextLikeReward", {{"frontDataProvider", Given(likes)}});
  const struct {
    int64_t likes, stage, reward;
  } cases[] = {{0, 10, 7001}, {10, 30, 7003}, {30, 60, 7006}, {59, 60, 7006}, {60, 60, 0}, {999, 60, 0}};
  for (const auto& [count, nextStage, nextReward] : cases) {
    likes->SetValue(count);
    Step();
    EXPECT_EQ(Shown<Int64>(stage), nextStage) << count;
    EXPECT_EQ(Shown<Int64>(reward), nextReward) << count;
  }
}

TEST_F(Mailbox, AFriendRequestShowsOnceSentAndFollowsTheRole) {
  // The requests of a run are kept for the whole process: take roles that no earlier test asked.
  const auto unasked = [](Uid from) {
    while (FriendImplement::ExistSentRequest(from)) ++from;
    return from;
  };
  // Each search starts one past the previous result, which makes the three roles distinct. No
  // request is sent to the third.
  const Uid asked = unasked(40), other = unasked(asked + 1), never = unasked(other + 1);
  const Ref<Int64> role = Int64::New(asked);
  const auto sent = AddBound("DPFriendHasSent", {{"roleDataProvider", Given(role)}});
  EXPECT_FALSE(Shown<Boolean>(sent));
  // A request to another role must leave the shown value alone, although it changes the same set
  // of sent requests.
  FriendImplement::SentRequest(other);
  Step();
  EXPECT_FALSE(Shown<Boolean>(sent));
  FriendImplement::SentRequest(asked);
  Step();
  EXPECT_TRUE(Shown<Boolean>(sent));
  role->SetValue(never);
  Step();
  EXPECT_FALSE(Shown<Boolean>(sent));
  role->SetValue(other);
  Step();
  EXPECT_TRUE(Shown<Boolean>(sent));
}

}  // namespace
}  // namespace project
