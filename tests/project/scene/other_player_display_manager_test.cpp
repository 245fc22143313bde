/*
 * Plays visits to another player's ship against a scripted server. Show sends a lookup request,
 * the test answers it with a made-up ship, and once loading ends the ship's entities, resources,
 * tasks and counters can be read through the display manager's static members; Hide takes them out
 * again. That state is static, so the fixture hides whatever is shown before it tears down. A
 * second fixture adds forms on top of the same setup. The tests differ mainly in the reply they
 * give and in what they place in the scene before calling Show.
 */
#include "project/scene/other_player_display_manager.h"
#include "project/common.h"

#include "binding/decorator/assert_task_state.h"
#include "binding/provider/entity/entity_provider.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "engine/scene/transform.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/base/dp_role_uid.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/structure/tarnwick_utility.h"
#include "support/base/heard_events.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/game_resources.h"
#include "support/rules/scripted_server.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// A display of the visit that says whether it still loads.
class LoadingDisplay : public Component, public IOtherPlayerDisplay {
  REFLECTED(LoadingDisplay);

 public:
  // Set directly by the test; SetState leaves it alone.
  bool loading = false;
  void SetState(bool) override {}
  bool IsLoading() const override { return loading; }
};

DESCRIBE(LoadingDisplay, "Test");

/// The ship display of a visit: it stands where the camera is to look.
class ShownShip : public Component, public IOtherPlayerDisplay {
  REFLECTED(ShownShip);

 public:
  void SetState(bool) override {}
  bool IsLoading() const override { return false; }
  // The camera tests put this object at (40, 7, 0) and expect the camera to take its x and y.
  bool ShowsShip() const override { return true; }
};

DESCRIBE(ShownShip, "Test");
namespace {

using Display = OtherPlayerDisplayManager;

// The wood's id matches row 5 of the resource table installed in Begin.
constexpr Tid kBackpack = 1, kWood = 5;
// The visited role's id sits above bit 40 in the uids below, so they cannot equal small uids such
// as the 12 used as a foreign one.
constexpr int64_t kOwn = 3, kVisited = 9;
/// As the server sends the visited role's uids.
constexpr Uid kTheirFarm = (Uid{kVisited} << 40) | 1, kTheirWood = (Uid{kVisited} << 40) | 2;

class OtherShip : public GameClientTest {
 protected:
  void SetUp() override { Begin({}); }
  // Kept apart from SetUp so that a derived fixture can pass further singletons. The content goes
  // in before the client starts, and the display is made after the role uid is set.
  void Begin(std::vector<const TypeInfo*> singletons) {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2 type=[]
  5
)");
    singletons.insert(singletons.end(),
                      {&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(), &TypeOf<TarnwickManager>()});
    StartClient(singletons);
    DPRoleUid::SetRoleUid(kOwn);
    visits = SceneObject::Create("Visits");
    shipRoot = SceneObject::Create("Root", visits);
    visits->AddComponent<Display>([this](Display& made) {
      made.root = shipRoot;
      made.offset = {100, 0};
    });
    // The login request is taken and answered here, so the first request a test finds in the queue
    // comes from its own call to Show.
    Cmd::Login({}, [](const pb::net_login_back&) {});
    server.Reply(NextRequest(), pb::net_login_back());
    Drain();
    OnWorker([] {
      TransactionScope transaction;
      // Ship() files its wood under this same container id, and Copied() looks for it there.
      ResourceManager::Instance()->UnlockContainer(kBackpack, 6, true);
      transaction.Commit(false);
    });
  }
  void TearDown() override {
    // Some tests have hidden the visit already, so hiding twice has to be harmless.
    Display::Hide();
    Settle();
    GameClientTest::TearDown();
  }

  // The reply most tests give: one entity, four wood, one task record and one counter. Tests rely
  // on these exact figures, so a change here moves their expectations.
  static pb::net_ship_base_info Ship(Uid farm = kTheirFarm) {
    pb::net_ship_base_info ship;
    ship.set_name("Ann");
    // Filed under a key that is not its uid: the reader goes by the entity's own.
    pb::entity& entity = (*ship.mutable_entity_map())[farm + 1000];
    entity.set_uid(farm);
    entity.set_tid(100);
    entity.set_index(1);
    pb::resource& wood = *(*ship.mutable_container_map())[kBackpack].add_resources();
    wood.set_uid(kTheirWood);
    wood.set_tid(kWood);
    wood.set_count(4);
    // The record carries no uid, so it answers for uid 0 alone, and its state 4 counts as
    // complete. The counter below is negative, which lets the tests tell the counter rules apart.
    pb::task& task = *(*ship.mutable_task_map())[70].add_value();
    task.set_tid(70);
    task.set_state(4);
    (*ship.mutable_counter_map())[80] = -7;
    return ship;
  }
  Ptr<SceneObject> visits, shipRoot;

  /// The 1031 that was sent, if any.
  std::optional<pb::c2s> Asked() {
    // Draining first lets pending work send its request. Taking the request removes it from the
    // queue, so a second call finds nothing unless something new was sent.
    Drain();
    if (server.received.empty()) return std::nullopt;
    return NextRequest();
  }
  // True when the entity and the wood are both present; it looks in the managers themselves, not
  // in the display's record of uids.
  bool Copied() {
    return OnWorker([] {
      return TarnwickManager::Instance()->GetEntity(kTheirFarm) &&
             ResourceManager::Instance()->GetResourceFromContainer(kTheirWood, kBackpack);
    });
  }
};

TEST_F(OtherShip, AShownShipIsCopiedInWithItsUidsRecordedAndTakenOutAgain) {
  // Static so that the lambda below can fill it without a capture, and cleared because it outlives
  // one run of the test.
  static std::vector<bool> shipSprites;
  shipSprites.clear();
  const auto former = std::exchange(Display::ShowShipSprites, [](bool shown) { shipSprites.push_back(shown); });
  // Showing the player's own role needs no lookup, so nothing is sent.
  Display::Show(kOwn, true);
  EXPECT_FALSE(Asked());

  Display::Show(kVisited, false);
  const auto request = Asked();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->cmd(), Cmd::LookupShipBaseInfo.id);
  EXPECT_EQ(ParseMessage<pb::net_lookup_role_info>(request->data()).role_id(), kVisited);
  EXPECT_TRUE(Display::IsLoading());
  // The first request is still unanswered, and a repeated call for the same role must not send
  // another.
  Display::Show(kVisited, false);  // throttled
  EXPECT_FALSE(Asked());

  server.Reply(*request, Ship());
  Await([] { return !Display::IsLoading(); });
  EXPECT_EQ(Display::RoleUid, kVisited);
  EXPECT_TRUE(Display::EntityUidSet.Contains(kTheirFarm));
  EXPECT_EQ(Display::ResourceUidMap.Get(kTheirWood), kBackpack);
  EXPECT_TRUE(Copied());
  EXPECT_TRUE(Display::IsShownComplete(70));
  EXPECT_EQ(Display::GetShownTaskState(70, 0), 4);
  EXPECT_FALSE(Asked());  // nothing of it is synced
  EXPECT_EQ(shipSprites, std::vector<bool>{true}) << "the ship scene's sprites are culled too";

  Display::Hide();
  Settle();
  EXPECT_EQ(shipSprites, (std::vector<bool>{true, false}));
  // The hook is static as well, so the former one is put back for the tests that follow.
  Display::ShowShipSprites = former;
  EXPECT_EQ(Display::RoleUid, 0);
  EXPECT_TRUE(Display::EntityUidSet.Empty());
  EXPECT_TRUE(Display::ResourceUidMap.Empty());
  EXPECT_FALSE(Copied());
  EXPECT_FALSE(Asked());
}

TEST_F(OtherShip, AShownTaskCountsAsCompleteFromItsCompleteStateToItsOver) {
  pb::net_ship_base_info ship = Ship();
  const std::pair<int32_t, bool> cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}};
  for (const auto& [state, complete] : cases) {
    // Each state gets a task id of its own, 171 to 175, so one reply carries all five cases and
    // task 70 stays untouched.
    pb::task& task = *(*ship.mutable_task_map())[170 + state].add_value();
    task.set_tid(170 + state);
    task.set_state(state);
  }
  Display::Show(kVisited, false);
  server.Reply(*Asked(), ship);
  Await([] { return !Display::IsLoading(); });
  for (const auto& [state, complete] : cases) EXPECT_EQ(Display::IsShownComplete(170 + state), complete) << state;
}

// A record filed with a uid answers for that uid and for 0; one filed without answers for 0 alone.
TEST_F(OtherShip, AShownTaskRecordAnswersForItsOwnUidOrForNone) {
  pb::net_ship_base_info ship = Ship();
  // Two records share task id 71 and differ in the uid kept in their extra data.
  auto& records = *(*ship.mutable_task_map())[71].mutable_value();
  for (const auto& [uid, state] : {std::pair<Uid, int32_t>{11, 2}, {12, 5}}) {
    pb::task& record = *records.Add();
    record.set_tid(71);
    record.set_state(state);
    (*record.mutable_extra())[Task::EXTRA_UID].set_int64_value(uid);
  }
  Display::Show(kVisited, true);
  server.Reply(*Asked(), ship);
  Await([] { return !Display::IsLoading(); });
  // Uid 0 gets 2, the state of the record added first; 13 matches neither record and gets 0.
  const std::pair<Uid, int64_t> cases[] = {{0, 2}, {11, 2}, {12, 5}, {13, 0}};
  for (const auto& [uid, state] : cases) EXPECT_EQ(Display::GetShownTaskState(71, uid), state) << uid;
  EXPECT_TRUE(Display::IsShownComplete(71, 11));
  EXPECT_FALSE(Display::IsShownComplete(71, 12)) << "its record is at state 5";
  EXPECT_EQ(Display::GetShownTaskState(70, 0), 4);
  EXPECT_EQ(Display::GetShownTaskState(70, 4), 0) << "a record without a uid answers for none but 0";
  EXPECT_EQ(Display::GetShownTaskState(72, 0), 0);
}

TEST_F(OtherShip, WhileShownTheRootStandsAsideAndComponentsUnderItSeeTheVisitedPlayer) {
  const Ptr<Component> inside = SceneObject::Create("Inside", shipRoot)->AddComponent<Transform>();
  const Ptr<Component> outside = SceneObject::Create("Outside")->AddComponent<Transform>();
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  // The root stood at the origin, so its place is now the offset of 100 given in Begin.
  EXPECT_EQ(shipRoot->GetTransform()->Position(), (Vec3{100, 0, 0}));
  ASSERT_TRUE(binding::DPEntity::FilterCallback);
  EXPECT_TRUE(binding::DPEntity::FilterCallback(inside, kTheirFarm));
  EXPECT_FALSE(binding::DPEntity::FilterCallback(inside, 12)) << "not one of theirs";
  // The same uid 12 passes here, because the filter narrows only what lies under the root.
  EXPECT_TRUE(binding::DPEntity::FilterCallback(outside, 12));
  EXPECT_EQ(binding::DDAssertTaskState::GetTaskStateCallback(inside, 70, 0), 4);

  Display::Hide();
  Settle();
  EXPECT_EQ(shipRoot->GetTransform()->Position(), Vec3{}) << "back where it stood";
  EXPECT_FALSE(binding::DPEntity::FilterCallback);

  // Without the ship scene's component, a show waits for it frame by frame.
  DestroyNow(visits);
  // Loading is reported from the moment of the call, although no request can go out until a
  // display component exists.
  Display::Show(kVisited, true);
  EXPECT_FALSE(Asked());
  EXPECT_TRUE(Display::IsLoading());
  SceneObject::Create("Later")->AddComponent<Display>();
  StepFrames(2);
  EXPECT_TRUE(Asked());
}

// The own buildings stand aside with the own ship while another is shown, as they were, and come back with it.
TEST_F(OtherShip, TheOwnBuildingsStandAsideWithTheOwnShipAsTheyWere) {
  const Ptr<SceneObject> hut = SceneObject::Create("Hut", shipRoot), shed = SceneObject::Create("Shed", shipRoot);
  hut->GetTransform()->SetPosition({2, 1, 0});
  shed->SetActive(false);
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  EXPECT_TRUE(hut->ActiveSelf());
  EXPECT_FALSE(shed->ActiveSelf());
  // The hut was at x = 2 and moves with its parent by 100; its active flag is not touched, and
  // neither is the shed's.
  EXPECT_EQ(hut->GetTransform()->Position(), (Vec3{102, 1, 0}));
  Display::Hide();
  Settle();
  EXPECT_TRUE(hut->ActiveSelf());
  EXPECT_EQ(hut->GetTransform()->Position(), (Vec3{2, 1, 0}));
}

TEST_F(OtherShip, AFailedOrRefusedRequestEndsTheLoading) {
  Display::Show(kVisited, true);
  server.Refuse(*Asked(), R"({"type": 1001001, "var": []})");
  Drain();
  // Both calls clear what the refusal reported, so that the check further down sees the error of
  // the second visit alone.
  TakeShownError();
  TakeErrors();
  EXPECT_FALSE(Display::IsLoading());

  // Accepted at once, and a reply with a uid that is already here is refused.
  Display::Show(kVisited, false);
  const auto again = Asked();
  ASSERT_TRUE(again);
  OnWorker([] {
    TransactionScope transaction;
    // Copied by value, since the ship it comes from is a temporary that is gone after this
    // statement.
    const pb::entity own = Ship().entity_map().begin()->second;
    // Puts an entity under the visited farm's uid among the own ones, so the reply below collides
    // with it.
    TarnwickManager::Instance()->GetEntities()->SetItem(kTheirFarm,
                                                        rules::TarnwickUtility::ToEntity(DSEntity::New(own)));
    transaction.Commit(false);
  });
  server.Reply(*again, Ship());
  Await([] { return !Display::IsLoading(); });
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("无法查看复制角色的主船场景！")));
  // The colliding reply leaves nothing behind: no role counts as shown and no uid stays recorded.
  EXPECT_EQ(Display::RoleUid, 0);
  EXPECT_TRUE(Display::EntityUidSet.Empty());
}

TEST_F(OtherShip, AShownConditionTaskIsJudgedByTheShownCountersNotByItsRecord) {
  const std::shared_ptr<ITaskExternalAction> before = TaskManager::ExternalAction();
  // Declared before the catalogue is installed, so on leaving the test the catalogue is released
  // first and the former action is put back after it.
  const ScopeExit restore([&] { TaskManager::SetExternalAction(before); });
  const auto catalogue = orvanta::MemoryTasks::Install();
  constexpr auto kTotal = Task::CounterType::Total;
  // With the shown counter 80 at -7, this task needs 5 and falls short, while task 75 needs -7 and
  // is just reached.
  catalogue->rows.Set(70, {.counters = {{80, 5}}, .counterType = kTotal, .isCondition = true});
  catalogue->rows.Set(75, {.counters = {{80, -7}}, .counterType = kTotal, .isCondition = true});
  const Ptr<Component> inside = SceneObject::Create("Inside", shipRoot)->AddComponent<Transform>();
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });

  using binding::DDAssertTaskState;
  EXPECT_FALSE(DDAssertTaskState::IsComplete2Callback(inside, 70, 0)) << "recorded as over, but at -7 of 5";
  EXPECT_EQ(DDAssertTaskState::GetTaskStateCallback(inside, 70, 0), static_cast<int64_t>(TaskState::Start));
  EXPECT_TRUE(DDAssertTaskState::IsComplete2Callback(inside, 75, 0)) << "no record, but its counter is reached";
  EXPECT_EQ(DDAssertTaskState::GetTaskStateCallback(inside, 75, 0), static_cast<int64_t>(TaskState::Over));
}

TEST_F(OtherShip, CountersAreJudgedByTheirRule) {
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  const TaskCounters five{{80, 5}};
  EXPECT_TRUE(Display::CheckReached(Task::CounterType::All, five));
  EXPECT_TRUE(Display::CheckReached(Task::CounterType::Any, five));
  EXPECT_FALSE(Display::CheckReached(Task::CounterType::Total, five));  // -7 < 5
  for (const auto type : {Task::CounterType::Total, Task::CounterType::All, Task::CounterType::Any}) {
    // With no counters to meet, each of the three rules counts as reached.
    EXPECT_TRUE(Display::CheckReached(type, {}));
  }
  // The shown ship holds -7 on counter 80 and nothing on 81, so neither entry is reached.
  EXPECT_FALSE(Display::CheckReachedAny({{80, 8}, {81, 1}}));
  // A value outside the known rules throws instead of passing for not reached.
  EXPECT_THROW(Display::CheckReached(static_cast<Task::CounterType>(7), five), std::out_of_range);
}

/// With forms, and one that names the player visited.
class VisitForm : public OtherShip {
 protected:
  // Replaces the base SetUp and calls Begin itself, with the asset and form managers added. The
  // form name is set last, because the display component exists only after Begin.
  void SetUp() override {
    binding::PrepareForms(content);
    Begin({&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    visits->FindComponent<Display>()->formName = "visit";
  }
  TempContent content;
};

TEST_F(VisitForm, TheFormNamesTheVisitedPlayerOnceItsStoragesHoldValues) {
  // Written before Show, since the visit opens the form from this template. The child holds one
  // storage for the role id and one for the name.
  content.Write("visit.template", R"({"components": {"UI.Form": {}}, "children": {
      "Who": {"components": {"DPStorageForInt64": {}, "DPStorageForString": {}}}}})");
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  const std::vector<Ptr<Form>> forms = FormManager::GetForms("visit");
  ASSERT_EQ(forms.size(), 1u);
  const Ptr<SceneObject> who = forms.front()->Owner()->FindChild("Who");
  // The storages get three more frames after loading ends before they are read.
  StepFrames(3);
  EXPECT_EQ(Shown<Int64>(who->FindComponent<DPStorageForInt64>()), kVisited);
  EXPECT_EQ(Shown<String>(who->FindComponent<DPStorageForString>()), "Ann");
}

// The form is named by its template's id; the visit closes the scene's forms but for one of that name.
TEST_F(VisitForm, AVisitClosesTheScenesFormsButItsOwn) {
  content.Write("ui/visit.template", R"({"components": {"UI.Form": {}}})");
  content.Write("ui/bag.template", R"({"components": {"UI.Form": {}}})");
  visits->FindComponent<Display>()->formName = AssetManager::AssetPathToGuid("ui/visit.template");
  // This first visit runs before the listener below is attached, so nothing it closes is recorded.
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  Display::Hide();
  Settle();

  FormManager::Open("ui/bag");
  std::vector<std::string> closed;
  Hear(FormManager::FormClose, [&](Ptr<Form> form) { closed.push_back(form->Name()); });
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  // The match is exact: closing the visit's own form would add a second name and fail.
  EXPECT_THAT(closed, testing::ElementsAre("bag"));
}

TEST_F(OtherShip, AVisitLoadsWhileOneOfItsDisplaysLoads) {
  const Ptr<SceneObject> more = SceneObject::Create("More visits");
  const Ptr<LoadingDisplay> shown = more->AddComponent<LoadingDisplay>();
  more->AddComponent<Display>([this](Display& made) { made.root = shipRoot; });
  EXPECT_FALSE(Display::IsLoading());
  // No visit is shown and no frame is stepped, so the answer must come from asking the display at
  // that moment.
  shown->loading = true;
  EXPECT_TRUE(Display::IsLoading());
}

// The camera, led by a virtual camera under it as in the game, stands over the visited ship, following nothing, and
// stays there as the frames go by.
TEST_F(OtherShip, TheCameraStandsStillOverTheShownShipFollowingNothing) {
  const Ptr<SceneObject> eye = SceneObject::Create("Main");
  eye->SetTag("MainCamera");
  eye->GetTransform()->SetPosition({0, 0, -10});
  eye->AddComponent<Camera>();
  eye->AddComponent<CameraBrain>();
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  const Ptr<VirtualCamera> camera = SceneObject::Create("Follow", eye)->AddComponent<VirtualCamera>();
  camera->Owner()->AddComponent<Transposer>()->followOffset = {0, 0, -10};
  camera->SetFollow(player->GetTransform());
  camera->SetLookAt(player->GetTransform());
  // One frame passes with the camera still following the player, so the visit has a live target to
  // take away.
  StepFrames(1);

  const Ptr<SceneObject> ship = SceneObject::Create("Their ship");
  ship->GetTransform()->SetPosition({40, 7, 0});
  ship->AddComponent<ShownShip>();
  ship->AddComponent<Display>([this](Display& made) { made.root = shipRoot; });
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  EXPECT_FALSE(camera->Follow());
  EXPECT_FALSE(camera->lookAt);
  StepFrames(3);
  // x and y come from the ship and z stays at -10. Reading after three frames would reveal a shift
  // that repeats every frame.
  EXPECT_EQ(eye->GetTransform()->Position(), (Vec3{40, 7, -10}));
}

// A brain that leads no virtual camera yet leaves the camera where it is.
TEST_F(OtherShip, AMainCameraWithoutAVirtualCameraStaysWhereItIs) {
  const Ptr<SceneObject> eye = SceneObject::Create("Main");
  eye->SetTag("MainCamera");
  eye->GetTransform()->SetPosition({0, 0, -10});
  eye->AddComponent<Camera>();
  eye->AddComponent<CameraBrain>();
  const Ptr<SceneObject> ship = SceneObject::Create("Their ship");
  ship->GetTransform()->SetPosition({40, 7, 0});
  ship->AddComponent<ShownShip>();
  ship->AddComponent<Display>([this](Display& made) { made.root = shipRoot; });
  Display::Show(kVisited, true);
  server.Reply(*Asked(), Ship());
  Await([] { return !Display::IsLoading(); });
  StepFrames(1);
  // The visit itself still goes through; the camera alone is left out, at the origin's x and y
  // instead of the ship's 40 and 7.
  EXPECT_EQ(Display::RoleUid, kVisited);
  EXPECT_EQ(eye->GetTransform()->Position(), (Vec3{0, 0, -10}));
}

}  // namespace
}  // namespace project
