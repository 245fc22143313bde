#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/singletons/community/friend_implement.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using logic::ComputeUnitCode;

constexpr int64_t kFirstWritten = -2'147'483'648;

/// The mailbox as a template wires it, over the mailbox properties that only committed flows change: how many table
/// letters and how many written ones wait for their attachments to be taken, and the title of the chosen written
/// letter. Letters 1 and 3 carry attachments, 2 carries none.
class MailboxScreen : public GameLogicTest {
 protected:
  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11
        Gold = 12
      table ResourcePackageTable
        TenGold = 50  resource=[Gold] count=[10]
        Logs = 51  resource=[Wood] count=[2]
      table LetterInfoTable
        Parcel = 1  resources=TenGold
        Errand = 2
        Gift = 3  resources=Logs
      properties OnMailbox = 1
        AVAILABLE_LETTER_LIST
        LETTER_LIST
        FAVORITE_LETTER_LIST
        LETTER_RECEIVE_TIME_MAP
        LETTER_VIEW_STATUS_MAP
        LETTER_RESOURCE_STATUS_MAP
        LETTER_TASK_STATUS_MAP
    )");
    ASSERT_NO_FATAL_FAILURE(Deliver(1));
    ASSERT_NO_FATAL_FAILURE(Deliver(2));
    ASSERT_NO_FATAL_FAILURE(Write("Found", {{11, 3}}));
    const std::string uid =
        Format(R"("Uid": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},)", Subject()->Uid());
    screen = binding::OpenForm(content, "mailbox", uid + R"(
      "Box": {"components": {"DPEntityByUid": {"dataProvider": "/Uid"}}},
      "Listed": {"components": {"DPDynamicProperty": {"entity": "/Box",
        "propertyTid": "DynamicPropertyCode.AVAILABLE_LETTER_LIST"}}},
      "Written": {"components": {"DPDynamicProperty": {"entity": "/Box", "propertyTid": "DynamicPropertyCode.LETTER_LIST"}}},
      "Taken": {"components": {"DPDynamicProperty": {"entity": "/Box",
        "propertyTid": "DynamicPropertyCode.LETTER_RESOURCE_STATUS_MAP"}}},
      "ListedWaiting": {"components": {"DPLetterCountForHasResource": {"dataProvider": "/Listed",
        "getDataProvider": "/Taken"}}},
      "WrittenWaiting": {"components": {"DPLetterCountForHasResource": {"dataProvider": "/Written",
        "getDataProvider": "/Taken"}}},
      "Chosen": {"components": {"DPStorageForInt64": {}}},
      "Open": {"components": {"DPLetterById": {"dataProvider": "/Written", "idDataProvider": "/Chosen"}}},
      "Title": {"components": {"DDExtractComplexFieldForString": {"dataProvider": "/Open", "valuePath": "Title"}}})");
    Choose(kFirstWritten);
  }

  void Choose(int64_t id) {
    screen->FindChild("Chosen")->FindComponent<DPStorage>()->SetValue(id);
    Step(2);
  }
  void On(int64_t letter, Tid unit, std::string_view steps) {
    ASSERT_TRUE(RunSteps(steps, {{unit, letter}})) << steps;
    Step(2);
  }
  void Deliver(int64_t letter) { On(letter, ComputeUnitCode::F_LETTER_ADD, "F_LETTER_ADD"); }
  void Take(int64_t letter) {
    On(letter, ComputeUnitCode::F_LETTER_ATTACHMENT_RECEIVE,
       "F_LETTER_ATTACHMENT_RECEIVE\nRESOURCE_HANDLE_OUTPUT CONTAINER=0");
  }
  void Delete(int64_t letter) { On(letter, ComputeUnitCode::F_LETTER_DELETE, "F_LETTER_DELETE"); }
  void Write(std::string title, CountMap attachments) {
    Give({std::move(title), std::string("on the beach"), std::move(attachments)});
    ASSERT_TRUE(RunSteps("F_LETTER_NORMAL_ADD TITLE=given.1 CONTENT=given.2 RESOURCES=given.3"));
    Step(2);
  }

  int64_t Seen(std::string_view path) const {
    return Shown<Int64>(screen->FindChild(path)->FindComponent<DataProvider>());
  }
  /// Empty while no letter is open.
  std::string Title() const {
    const Ptr<Object> title = screen->FindChild("Title")->FindComponent<DataProvider>()->Value();
    return title ? Cast<String>(title)->Value() : "";
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(MailboxScreen, TheCountsAndTheOpenLetterFollowTheMailboxFlows) {
  struct Case {
    const char* what;
    std::function<void()> change;
    int64_t listedWaiting, writtenWaiting;
    const char* title;
  };
  // One screen throughout: each change goes on from the one before.
  const Case cases[] = {
      {"a table letter with attachments arrives", [&] { Deliver(3); }, 2, 1, "Found"},
      {"its attachments taken", [&] { Take(3); }, 1, 1, "Found"},
      {"a written letter without attachments", [&] { Write("Thanks", {}); }, 1, 1, "Found"},
      {"the open letter's attachments taken", [&] { Take(kFirstWritten); }, 1, 0, "Found"},
      {"another letter deleted: the open one stays", [&] { Delete(1); }, 0, 0, "Found"},
      {"another written letter chosen", [&] { Choose(kFirstWritten + 1); }, 0, 0, "Thanks"},
      {"the open letter deleted: none is open", [&] { Delete(kFirstWritten + 1); }, 0, 0, ""},
      {"one written with attachments, in its place", [&] { Write("Again", {{12, 1}}); }, 0, 1, "Again"},
  };
  EXPECT_EQ(Seen("ListedWaiting"), 1) << "letter 2 carries nothing";
  EXPECT_EQ(Seen("WrittenWaiting"), 1);
  EXPECT_EQ(Title(), "Found");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Seen("ListedWaiting"), c.listedWaiting);
    EXPECT_EQ(Seen("WrittenWaiting"), c.writtenWaiting);
    EXPECT_EQ(Title(), c.title);
  }
  EXPECT_EQ(Owned("Wood"), 3 + 2);
}

/// A friend's card as a template wires it: a mark once a request has gone to the shown role, and the next like stage
/// and its reward for the shown like count. What changes it is the friend state's requests and the screen's own values.
class FriendCardScreen : public SingletonTest {
 protected:
  void SetUp() override {
    binding::PrepareForms(content);
    StartSingletons(R"(
table FriendLikesTable
  1  get_likes=[10, 30, 60] reward=[7001, 7003, 7006]
  2  get_likes=[1] reward=[1]
)",
                    {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    LogIn();
    Step(2);
    screen = binding::OpenForm(content, "friend", R"(
      "Role": {"components": {"DPStorageForInt64": {}}},
      "Likes": {"components": {"DPStorageForInt64": {}}},
      "Asked": {"components": {"DPFriendHasSent": {"roleDataProvider": "/Role"},
          "DRSceneObjectActive": {"dataProvider": ":DPFriendHasSent", "engineObject": "Mark", "hideOnDefault": true},
          "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Mark": {"active": false}}},
      "NextStage": {"components": {"DPFriendNextLikeStage": {"frontDataProvider": "/Likes"}}},
      "NextReward": {"components": {"DPFriendNextLikeReward": {"frontDataProvider": "/Likes"}}})");
  }

  void Store(std::string_view path, int64_t value) {
    screen->FindChild(path)->FindComponent<DPStorage>()->SetValue(value);
    Step(2);
  }
  void Send(Uid role) {
    FriendImplement::SentRequest(role);
    Step(2);
  }
  int64_t Seen(std::string_view path) const {
    return Shown<Int64>(screen->FindChild(path)->FindComponent<DataProvider>());
  }
  bool Marked() const { return screen->FindChild("Asked/Mark")->IsActive(); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(FriendCardScreen, TheMarkFollowsTheRequestsAndTheRoleAndTheLikesTheirNextStage) {
  // The requests that the client remembers last for the process: take roles that no earlier test asked.
  const auto unasked = [](Uid from) {
    while (FriendImplement::ExistSentRequest(from)) ++from;
    return from;
  };
  const Uid shown = unasked(140), other = unasked(shown + 1), never = unasked(other + 1);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool marked;
    int64_t stage, reward;
  };
  // One screen throughout: each change goes on from the one before.
  const Case cases[] = {
      {"a request to another role", [&] { Send(other); }, false, 10, 7001},
      {"a request to the role shown", [&] { Send(shown); }, true, 10, 7001},
      {"a role never asked", [&] { Store("Role", never); }, false, 10, 7001},
      {"the other role, asked before", [&] { Store("Role", other); }, true, 10, 7001},
      {"likes at a stage: the next one", [&] { Store("Likes", 10); }, true, 30, 7003},
      {"likes just short of the last", [&] { Store("Likes", 59); }, true, 60, 7006},
      {"likes at the last: no reward left", [&] { Store("Likes", 60); }, true, 60, 0},
  };
  Store("Role", shown);
  EXPECT_FALSE(Marked());
  EXPECT_EQ(Seen("NextStage"), 10) << "no likes yet";
  EXPECT_EQ(Seen("NextReward"), 7001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Marked(), c.marked);
    EXPECT_EQ(Seen("NextStage"), c.stage);
    EXPECT_EQ(Seen("NextReward"), c.reward);
  }
}

/// The next like stage and its reward where the likes table gives no stage to reach: none without a row, and none
/// where the first row lists no thresholds.
class FriendLikesWithoutStages : public SingletonTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    binding::PrepareForms(content);
    StartSingletons(GetParam(), {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    LogIn();
    Step(2);
    screen = binding::OpenForm(content, "friend", R"(
      "Likes": {"components": {"DPStorageForInt64": {}}},
      "NextStage": {"components": {"DPFriendNextLikeStage": {"frontDataProvider": "/Likes"}}},
      "NextReward": {"components": {"DPFriendNextLikeReward": {"frontDataProvider": "/Likes"}}})");
    Step(2);
  }
  int64_t Seen(std::string_view path) const {
    return Shown<Int64>(screen->FindChild(path)->FindComponent<DataProvider>());
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_P(FriendLikesWithoutStages, ShowNoStageAndNoReward) {
  for (const int64_t likes : {0, 5}) {
    SCOPED_TRACE(likes);
    screen->FindChild("Likes")->FindComponent<DPStorage>()->SetValue(likes);
    Step(2);
    EXPECT_EQ(Seen("NextStage"), -1);
    EXPECT_EQ(Seen("NextReward"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, FriendLikesWithoutStages,
                         testing::Values("table FriendLikesTable\n",
                                         "table FriendLikesTable\n  1  get_likes=[] reward=[]\n"));

}  // namespace
}  // namespace project
