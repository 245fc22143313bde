/*
 * Runs a whole game client around a few small written scenes, so that tests can move the scene
 * manager from one to another. SetUp starts the game with its tables, writes the scenes, assets
 * and templates, and fills the login data; Boot then logs in, opens the Curtain form and makes the
 * manager. The stub players enter themselves in ScenePlayers, where the fixture finds them by
 * scene path. Tests wait with Settle and read scene changes from `events`.
 */
#pragma once

#include "display/navigation/navigation_modifier.h"
#include "display/render/components/camera.h"
#include "fight_scene/fight.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/player_control/landing_boat_manager.h"
#include "project/player_control/player_control_manager.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/scenes.schema.h"
#include "support/engine/temp_content.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

/// A player sprite that does what it is told, and stands on safe ground unless a test says otherwise.
class ScenePlayerStub : public Component, public IScenePlayer {
  REFLECTED(ScenePlayerStub);

 public:
  bool safe = true;
  // Counts the calls of ResetCombine, whatever their argument.
  int resets = 0;
  /// How often it was put away: each time, its last position is saved.
  int saves = 0;
  // Starts as true, so a first SetRenderState(true) raises nothing.
  bool rendered = true;
  /// Whether its behaviour tree still holds it, which keeps it from being put away.
  bool treeHolds = false;
  /// Its display root is its parent, as with a sprite whose body sits below its root.
  bool shownByParent = false;

  Ptr<SceneObject> DisplayRoot() const override { return shownByParent ? Owner()->Parent() : Owner(); }
  void SetRenderState(bool render) override {
    // The exchange stores the new state and returns the old one, so the event is raised only on a
    // real change, and a handler already sees the new state. Setting false twice raises once.
    if (std::exchange(rendered, render) != render) m_RenderStateChange.Raise();
  }
  Subscription OnRenderStateChange(Action handler) override { return m_RenderStateChange.Subscribe(handler); }
  bool Visible() const override { return m_Visible; }
  void SetVisible(bool visible) override { m_Visible = visible; }
  bool RevertPosition() const override { return true; }
  bool OnSafeGround() const override { return safe; }
  void ResetCombine(bool) override { ++resets; }
  Vec3 Position() const override { return GetTransform()->Position(); }
  bool Active() const override { return true; }
  const Ref<fight_scene::Fight>& Fight() const override { return m_Fight; }
  void SetPosition(Vec3 position) override { GetTransform()->SetPosition(position); }
  Vec3 BirthPosition() const override { return {}; }
  void MarkRevertedLastPosition() override {}
  bool WaitsForBehaviourTree() const override { return treeHolds; }
  void SetBehaviorTreeState(bool) override {}
  void SetTreeEnabled(bool) override {}
  void SaveLastPosition() override { ++saves; }

 protected:
  // Add and Remove are a pair: without the removal, the list that PlayerOf searches would keep a
  // destroyed stub.
  void OnCreated() override { ScenePlayers::Add(this); }
  void OnDestroyed() override { ScenePlayers::Remove(this); }

 private:
  bool m_Visible = false;
  // Stays as constructed, since nothing here assigns it; it exists so that Fight() has something
  // to return a reference to.
  Ref<fight_scene::Fight> m_Fight;
  Event<> m_RenderStateChange;
};

namespace scene_world {
using logic::DynamicPropertyCode;
using Transition = toolkit::SceneLoadingForCircularForm;

// The id of the Boolean variable that world.asset declares and that Configure hands to the manager
// as `delay`; it is not a length of time.
constexpr int64_t kDelay = 40;
// These repeat the tids of the SceneTable rows in SetUp, so change both together. Each of the last
// three lacks something: Empty has no player, Ghost has a row but SetUp writes no ghost.scene, and
// Unmarked has no SceneTid marker.
constexpr int64_t kShore = 51, kCove = 52, kEmpty = 53, kGhost = 54, kUnmarked = 55;

pb::any_value Encoded(Ptr<Object> value);
}  // namespace scene_world
using namespace scene_world;

/// A new role whose guide is over, aboard at island 1, with the transition form open over a camera.
class SceneWorldTest : public WholeClientTest {
 protected:
  // Island 1 leads to Shore, 2 to Cove and 3 to scene 77, which has no SceneTable row here.
  // Dungeon 7 leads to Cave. The login data is filled in at the end, so a test can still change
  // `saved` before it calls Boot.
  void SetUp() override {
    StartGame(R"(
properties OfThePlayer = 802  target=Group
  G_ISLAND
  G_DUNGEON
  G_INDOOR_SCENE_TID
  G_GLOBAL_PLAYER_IN_BOARD
table ErrorTable
  NET_CONNECT_ERROR desc=1
table TaskTable
  Guide = 8
table TaskTidReferenceTable
  1  task_tid=Guide
table SceneTable
  Ship = 1001100102  engine="ship.scene"
  Tutorial = 1001100103  engine="guide.scene"
  Shore = 51  engine="shore.scene" island=[1]
  Cove = 52  engine="cove.scene" island=[2]
  Empty = 53  engine="empty.scene"
  Ghost = 54  engine="ghost.scene"
  Unmarked = 55  engine="unmarked.scene"
  Rock = 56  engine="rock.scene"
  Cave = 57  engine="cave.scene"
table DungeonTable
  7  scene=Cave
table IslandTable
  1  scene=Shore
  2  scene=Cove
  3  scene=77
)",
              {&TypeOf<AssetManager>(), &TypeOf<FormManager>(), &TypeOf<PlayerControlManager>(),
               &TypeOf<LandingBoatManager>()});
    for (const auto& [name, tid] : std::initializer_list<std::pair<const char*, int64_t>>{
             {"ship", SceneCode::SHIP}, {"guide", SceneCode::GUID}, {"shore", kShore}, {"cove", kCove}}) {
      WriteScene(name, tid, true);
    }
    WriteScene("cave", 57, true);
    WriteScene("empty", kEmpty, false);
    // A scene whose player stands on unsafe ground. It has no Ground object either, so Counts
    // can't be asked about it.
    content.Write("rock.scene", R"({"objects": {"Marker": {"components": {"SceneTid": {"sceneTid": 56}}},
        "Hero": {"components": {"ScenePlayerStub": {"safe": false}}}}})");
    content.Write("unmarked.scene", R"({"objects": {"Hero": {"components": {"ScenePlayerStub": {}}}}})");
    content.Write("world.asset", Format(R"({{"$type": "Project.Asset.GlobalVariableAsset", "variables": [
        {{"id": {0}, "typeName": "orvanta|Orvanta.DataStructure.Boolean"}}]}})",
                                        kDelay));
    content.Write("wipe.material", R"({"shader": "circle_wipe"})");
    content.Write("form_root.template", R"({"components": {"FormRoot": {"m_Layer": 2000}}})");
    // The form stays open over a scene change, as m_CloseOnSceneChange is false, and its image is
    // the child "Mask", which carries the material written above.
    content.Write("Curtain.template", R"({"components": {"RectTransform": {},
        "SceneLoadingForCircularForm": {"m_Image": "Mask", "m_CloseOnSceneChange": false, "m_Time": 100}},
        "children": {"Mask": {"components": {"Image": {"material": "wipe"}}}}})");

    // These are the properties of the group OfThePlayer: on island 1, with 0 for both dungeon and
    // indoor scene, and aboard.
    auto& globals = *saved.logic.mutable_dynamic_property_map();
    globals[DynamicPropertyCode::G_ISLAND] = Encoded(Int64::New(1));
    globals[DynamicPropertyCode::G_DUNGEON] = Encoded(Int64::New(0));
    globals[DynamicPropertyCode::G_INDOOR_SCENE_TID] = Encoded(Int64::New(0));
    globals[DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD] = Encoded(Boolean::New(true));
    // The guide is found in steps: Configure sets guidReferenceTid to 1, row 1 of
    // TaskTidReferenceTable names Guide, and Guide is task 8. So both the map key and the tid must
    // be 8.
    pb::task& guide = *(*saved.tasks.mutable_tasks_map())[8].add_value();
    guide.set_tid(8), guide.set_state(static_cast<int>(TaskState::Over));
  }

  /// Writes the scene "NAME.scene" of that tid with a real player sprite standing at `at` on its ground, and `others`
  /// beside it (more entries of its "objects", each with a comma before it), and installs the fight rows that the
  /// sprite reads as it starts.
  void WritePlayerScene(const std::string& name, int64_t tid, std::string_view others = "", Vec2 at = {});
  void WriteScene(const std::string& name, int64_t tid, bool withPlayer) {
    // Ground comes right after Marker, with or without a player, because Counts takes the scene's
    // second root. The text starts with a comma since it continues the list of objects after
    // Marker.
    const std::string player = std::string(R"(, "Ground": {"components": {"NavMeshModifier": {}}})") +
                               (withPlayer ? R"(, "Hero": {"components": {"ScenePlayerStub": {}}})" : "");
    content.Write(name + ".scene",
                  Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}}{1}}}}})",
                         tid, player));
  }

  /// Logs in, and makes the root: the variables, the form, a camera and the manager.
  void Boot() {
    BootWithoutManager();
    const Ptr<SceneObject> root = SceneObject::Create("SceneManager");
    // Inactive while the manager is added and configured, so that it wakes with its offset, delay
    // and reference tids in place.
    root->SetActive(false);
    root->AddComponent<SceneManager>([](SceneManager& manager) { Configure(manager); });
    root->SetActive(true);
  }
  static void Configure(SceneManager& manager) {
    manager.offset = {100, 0, 0};
    manager.delay = kDelay;
    manager.guidReferenceTid = 1;
    manager.shipReferenceTid = 1;
  }
  /// The same, but for the manager.
  void BootWithoutManager() {
    // The form manager is loaded before the Curtain is opened through it.
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    LogIn();
    SceneObject::Create("Variables")->AddComponent<GlobalVariable>([](GlobalVariable& variables) {
      variables.assets = {"world.asset"};
    });
    FormManager::Open("Curtain");
    const Ptr<SceneObject> eye = SceneObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    // The event belongs to the class, so it can be heard before any manager exists. The handler
    // does ask the manager for its target, so one must be there when the event is raised. A change
    // to Cove is recorded as "change 52".
    m_HearingChanges = SceneManager::SceneChange.Subscribe(
        [this] { events.push_back(Format("change {0}", Manager()->TargetSceneId())); });
  }

  static Ptr<SceneManager> Manager() { return SceneManager::Instance(); }
  void Settle(int64_t scene) {
    // The target id alone isn't enough, as it can match while the transition form or the manager
    // is still loading. A manager must exist by now, since it is used without a check.
    StepUntil([&] { return Manager()->TargetSceneId() == scene && !Transition::IsLoading && !Manager()->IsLoading(); });
    Step(2);
  }
  template <class T, class V>
  static void SetProperty(Tid tid, V value) {
    // T is the property's value class and has to be named by the caller; V is deduced from the
    // value.
    TarnwickManager::Instance()->GetDynamicProperty<T>(tid)->SetValue(value);
  }
  // Tells whether the scene's ground counts for navigation, by its modifier being enabled. Root 1
  // is Ground only in scenes that list it second, as WriteScene and WritePlayerScene do, and the
  // scene must be loaded.
  static bool Counts(const std::string& scenePath) {
    return Scene::FindByPath(scenePath)->Roots()[1]->FindComponent<NavigationModifier>()->Enabled();
  }
  static Ptr<Component> PlayerOf(const std::string& scenePath) { return ScenePlayers::FirstInScene(scenePath); }
  // False both when no player is registered for the scene and when the player's object is
  // inactive, so check PlayerOf as well where the difference matters.
  static bool Shown(const std::string& scenePath) {
    const Ptr<Component> player = PlayerOf(scenePath);
    return player && player->Owner()->IsActive();
  }

  std::vector<std::string> TakeLog() {
    // Copied before the log is cleared, so the next call returns only errors logged since this
    // one.
    std::vector<std::string> errors = log.Errors();
    log.Clear();
    return errors;
  }

  TempContent content;
  std::vector<std::string> events;

 private:
  /// Ends with the test, which the handler names.
  Subscription m_HearingChanges;
};

}  // namespace project
