/*
 * Checks the client state behind community pages, questionnaires, friend details and billboards
 * against task changes and server messages. Pages move from locking to unlocked to over as the
 * task they belong to advances, and a completed mark is kept in device preferences. Events are
 * collected as short texts, which the tests compare in order. The last test feeds protobuf
 * messages through the fake server and reads the stored results back after a Digest.
 */
#include "engine/device/preferences.h"
#include "orvanta/localization/localization_manager.h"
#include "project/common.h"
#include "project/singletons/community/billboard.h"
#include "project/singletons/community/community_url.h"
#include "project/singletons/community/friend_implement.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class WebPages : public SingletonTest {
 protected:
  void SetUp() override {
    // Pages 11 and 12 share task 1, so one task change moves both; 13 hangs on task 2 and 14 on
    // task 3. Questionnaires 2 and 3 move with tasks 2 and 3. The language lists are longer than
    // the address lists on purpose, for the fallback to the default address.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
table PublishingSNSTableTable
  11  task=1 default_url="d11" url_language=["English", "French"] multi_language_url=["en11"]
  12  task=1 default_url="d12"
  13  task=2 default_url="d13"
  14  task=3 default_url="d14" url_language=["French", "English"] multi_language_url=["fr14"]
table QuestionnaireInfoTable
  2  default_url="q2"
  3  default_url="q3"
)");
    // The label and the id form the text a test compares, such as "completed 12". These listeners
    // are subscribed before those a test adds itself, an order the throwing-listener test relies
    // on.
    Hear(CommunityURL::OnUrlUnlocked, "unlocked");
    Hear(CommunityURL::OnUrlCompleted, "completed");
    Hear(CommunityURL::OnUrlOver, "over");
    Hear(Questionnaire::OnQuestionnaireUnlocked, "q-unlocked");
    Hear(Questionnaire::OnQuestionnaireOver, "q-over");
  }
};

TEST_F(WebPages, MarksSurviveOnTheDeviceOnlyWhileTheirPageIsOffered) {
  // Of the four stored ids only 11 survives: its task is complete, while the task of 13 has merely
  // started, that of 14 is over, and 99 is no page in the table. The questionnaire text cannot be
  // parsed and so marks nothing.
  Preferences::SetString("CommunityURL-m_CompletedCommunityURLList", "[11,13,14,99]");
  Preferences::SetString("Questionnaire-m_CompletedQuestionnaireList", "not json");
  Held(1, kComplete), Held(2, kStart), Held(3, kOver);
  LogIn();
  Step();
  EXPECT_EQ(Preferences::GetString("CommunityURL-m_CompletedCommunityURLList"), "[11]");
  EXPECT_TRUE(CommunityURL::IsUrlUnlocked(12) && CommunityURL::IsUrlLocking(13) && !CommunityURL::IsUrlUnlocked(14));
  EXPECT_TRUE(CommunityURL::IsAnyUrlUnlocked());
  EXPECT_FALSE(Questionnaire::IsQuestionnaireCompleted(2));

  // The rows run in order, each on the state left by the one before. Page 12 is announced as
  // completed once, and a second mark is silent. Page 13 ignores a mark while locked and again
  // once over.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      {[] { CommunityURL::MarkURLCompleted(12); }, {"completed 12"}},
      {[] { CommunityURL::MarkURLCompleted(12); }, {}},
      {[] { CommunityURL::MarkURLCompleted(13); }, {}},
      {[this] { Push(2, kComplete); }, {"unlocked 13", "q-unlocked 2"}},
      {[this] { Push(1, kOver); }, {"over 11", "over 12"}},
      {[this] { Push(2, kOver); }, {"over 13", "q-over 2"}},
      {[] { CommunityURL::MarkURLCompleted(13); }, {}},
  };
  // Heard gives only what came since the last call, so an empty list means that this step
  // announced nothing.
  for (const auto& [act, expected] : cases) {
    act();
    EXPECT_EQ(Heard(), expected);
  }
  EXPECT_EQ(Preferences::GetString("CommunityURL-m_CompletedCommunityURLList"), "[11,12]") << "over keeps its mark";
}

// A stored text that is not a JSON array of integers is no list: it marks nothing. White space between tokens is JSON.
class StoredMarks : public WebPages, public testing::WithParamInterface<std::pair<const char*, bool>> {};

// A malformed text is dropped whole: "[11,]" holds a readable 11, yet page 11 stays unmarked. The
// page is unlocked in every case, so a missing mark can come only from the text.
TEST_P(StoredMarks, OnlyAJsonArrayOfIntegersMarks) {
  const auto& [text, marked] = GetParam();
  Preferences::SetString("CommunityURL-m_CompletedCommunityURLList", text);
  Held(1, kComplete), Held(2, kStart), Held(3, kOver);
  LogIn();
  Step();
  EXPECT_TRUE(CommunityURL::IsUrlUnlocked(11));
  EXPECT_EQ(CommunityURL::IsUrlCompleted(11), marked);
}
INSTANTIATE_TEST_SUITE_P(Texts, StoredMarks,
                         testing::Values(std::pair{"[11,]", false}, std::pair{"[1 1]", false},
                                         std::pair{"[,11]", false}, std::pair{"[11 ,, 12]", false},
                                         std::pair{" [ 11 , 12 ] ", true}, std::pair{"[11]", true}));

TEST_F(WebPages, APageWhoseTaskSkipsCompleteIsOnlyOverAndAThrowingListenerEndsTheAnnouncements) {
  Held(1, kStart), Held(2, kStart), Held(3, kStart);
  LogIn();
  Step();
  EXPECT_FALSE(CommunityURL::IsAnyUrlUnlocked());
  EXPECT_FALSE(Questionnaire::IsAnyQuestionnaireUnlocked());
  {
    // The block ends this subscription's life after the one push, so the throw touches no later
    // step.
    const Subscription throwing = CommunityURL::OnUrlUnlocked.Subscribe([](Tid) { throw Error("listener"); });
    Push(1, kComplete);
  }
  // The listener that threw came after the one that hears, and ended the change's announcements: 12 was not told.
  EXPECT_EQ(Heard(), std::vector<std::string>{"unlocked 11"});
  EXPECT_TRUE(CommunityURL::IsUrlUnlocked(11) && CommunityURL::IsUrlUnlocked(12)) << "both moved all the same";
  EXPECT_TRUE(CommunityURL::IsAnyUrlUnlocked());

  // Task 3 goes from started straight to over, so page 14 and questionnaire 3 leave the locked
  // state without an unlock event.
  Push(3, kOver);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"over 14", "q-over 3"})) << "never unlocked";
  EXPECT_FALSE(Questionnaire::IsQuestionnaireLocking(3) || Questionnaire::IsQuestionnaireUnlocked(3));
  Questionnaire::MarkQuestionnaireCompleted(3);
  EXPECT_FALSE(Questionnaire::IsQuestionnaireCompleted(3)) << "only an offered one is marked";
  // Completing task 2 offers questionnaire 2, so the same call that was ignored for 3 now marks it
  // and writes "[2]" to the device.
  Push(2, kComplete);
  Questionnaire::MarkQuestionnaireCompleted(2);
  EXPECT_TRUE(Questionnaire::IsQuestionnaireCompleted(2));
  EXPECT_EQ(Preferences::GetString("Questionnaire-m_CompletedQuestionnaireList"), "[2]");
}

// A listener asks about the page it is told of: it hears it as it now stands, in one map only.
TEST_F(WebPages, AListenerFindsThePageItIsToldOfAlreadyMoved) {
  Held(1, kStart), Held(2, kStart), Held(3, kStart);
  LogIn();
  Step();
  std::vector<std::string> seen;
  // Spells out a page's state as seen from inside the callback: one word for each map that holds
  // it, then "+" if some page is unlocked. A page in both maps would read "lockingunlocked", and a
  // page that is over gives neither word.
  const auto state = [](Tid page) {
    return Format("{0}{1}{2}", CommunityURL::IsUrlLocking(page) ? "locking" : "",
                  CommunityURL::IsUrlUnlocked(page) ? "unlocked" : "", CommunityURL::IsAnyUrlUnlocked() ? "+" : "");
  };
  const Subscription unlocked = CommunityURL::OnUrlUnlocked.Subscribe([&](Tid page) { seen.push_back(state(page)); });
  const Subscription over = CommunityURL::OnUrlOver.Subscribe([&](Tid page) { seen.push_back(state(page)); });
  Push(1, kComplete);
  Push(1, kOver);
  EXPECT_THAT(seen, ElementsAre("unlocked+", "unlocked+", "+", "+"));
}

// An address is found by the position of the current language in the page's list. English is first
// for 11, giving "en11"; for 14 it is second, but only one address is listed, so the default is
// used. An unknown id gives an empty text.
TEST_F(WebPages, TheAddressIsTheCurrentLanguagesOrTheDefault) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::English);
  EXPECT_EQ(CommunityURL::GetURL(11), "en11");
  EXPECT_EQ(CommunityURL::GetURL(14), "d14") << "English has no address of its own";
  EXPECT_EQ(CommunityURL::GetURL(12), "d12");
  EXPECT_EQ(CommunityURL::GetURL(404), "");
  EXPECT_EQ(Questionnaire::GetQuestionnaireURL(3), "q3");
}

TEST_F(SingletonTest, RoleDetailsAndRankingsAreStoredAsTheyComeAndReplaceTheBoard) {
  StartSingletons("");
  Hear(FriendImplement::OnInfosUpdate, "infos");
  Hear(Billboard::OnLevelBillboardUpdate, "level");
  pb::net_lookup_roles_info_back roles;
  for (const int64_t id : {5, 6}) {
    pb::net_lookup_role_info_back& role = *roles.add_roles();
    role.set_role_id(id), role.set_nick_name(Format("r{0}", id)), role.set_level(id), role.set_active_time(100);
  }
  LogIn();
  server.Push(Port::UpdateRoleDataForFriendList.id, roles);
  // Both pushes carry role 5, first at level 5 and then at 9. They arrive on different ports but
  // fill one store, so the later value must win.
  roles.mutable_roles(0)->set_level(9);
  server.Push(Port::UpdateRoleDataForReferringList.id, roles);
  Digest();
  EXPECT_EQ(FriendImplement::GetRoleInfo(5)->Level, 9);
  EXPECT_EQ(FriendImplement::GetRoleInfo(6)->NickName, "r6");
  EXPECT_FALSE(FriendImplement::GetRoleInfo(7));

  // Each reply replaces the whole board, shrinking from two roles to one to none; an empty reply
  // clears it and is still announced.
  for (const std::vector<int64_t>& board : {std::vector<int64_t>{5, 6}, {6}, {}}) {
    Billboard::UpdateLevelBillboard();
    EXPECT_EQ(Expect(Cmd::UpdateBillboardLevel).version(), 0);
    pb::net_billboard_roles_info_for_level_back reply;
    for (const int64_t id : board) reply.add_roles()->set_role_id(id);
    server.Reply(request, reply);
    Digest();
    EXPECT_EQ(Billboard::GetRoleListForLevel(), board);
  }
  EXPECT_TRUE(Billboard::GetLevelBillboardRoleInfo(5)) << "details stay";
  EXPECT_THAT(Heard(), ElementsAre("infos", "infos", "level", "level", "level"));

  // The seller's record is kept apart from the friend details: role 6 is stored there at level 6,
  // while the sales reply says 3, and 3 is what must come back.
  Hear(Billboard::OnSodaSellBillboardUpdate, "soda");
  Billboard::UpdateSodaSellBillboard();
  Expect(Cmd::UpdateBillboardSodaSell);
  pb::net_billboard_roles_info_for_soda_sell_back sales;
  sales.set_start_time(1700);
  pb::net_billboard_role_info_for_soda_sell& seller = *sales.add_roles();
  seller.set_role_id(6), seller.set_nick_name("r6"), seller.set_sell_coin(40), seller.set_level(3);
  server.Reply(request, sales);
  Digest();
  EXPECT_THAT(Heard(), ElementsAre("soda"));
  EXPECT_EQ(Billboard::GetRoleListForSodaSell(), std::vector<Uid>{6});
  EXPECT_EQ(Billboard::StartTimeForSodaSellBillboard(), 1700);
  const auto sold = Billboard::GetSodaSellBillboardRoleInfo(6);
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->NickName, "r6");
  EXPECT_EQ(sold->SellCoin, 40);
  EXPECT_EQ(sold->Level, 3);
  EXPECT_FALSE(Billboard::GetSodaSellBillboardRoleInfo(5)) << "on the level board only";
}

}  // namespace
}  // namespace project
