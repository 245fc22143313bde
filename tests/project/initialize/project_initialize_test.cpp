/*
 * Runs the assembled client and checks connections that exist only once the libraries are wired
 * together. A login has to fill the managers from saved data and later changes have to leave as
 * one message; the remaining tests raise events or call hooks of one library and look for the
 * effect in another. StartGame comes first in each test, since the handlers under test are
 * expected to be in place after it.
 */
#include "binding/base/data_consumer.h"
#include "binding/renderer/activation.h"
#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/ui/ui_update.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "forms/form/form_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/dp_role_name.h"
#include "project/common.h"
#include "project/scene/navigation_helpers.h"
#include "rules/table/text.schema.h"
#include "rules/talk/talk_manager.h"
#include "support/engine/temp_content.h"
#include "support/project/whole_client.h"
#include "support/rules/game_logic_test.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/text/number_format.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

using CompositionRoot = WholeClientTest;

TEST_F(CompositionRoot, ALoginReachesEveryManagerAndTheirChangesLeaveInOneMessage) {
  // The shared inventory and task content comes first, and the tables below add the entries that
  // the saved records refer to: resource 7, task 8 and entity 20.
  StartGame(std::string(kInventoryContent).append(kTaskContent) + R"(
table ResourceTable
  Wood = 7  db_type=2
table TaskTable
  Fish = 8  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]
entity Plot = 20
)");
  saved.role.set_name("Robin");
  pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
  backpack.set_capacity(6);
  pb::resource& wood = *backpack.add_resources();
  wood.set_uid(1), wood.set_tid(7), wood.set_count(5);
  pb::task& fish = *(*saved.tasks.mutable_tasks_map())[8].add_value();
  fish.set_tid(8), fish.set_state(static_cast<int>(TaskState::Start));
  (*saved.tasks.mutable_counter_map())[kCatches] = 2;
  pb::entity& plot = (*saved.logic.mutable_entity_map())[1];
  plot.set_uid(1), plot.set_tid(20), plot.set_index(1);
  (*saved.talks.mutable_talks_map())[30].add_value(30);
  LogIn();

  EXPECT_EQ(DPRoleName::RoleName(), "Robin");
  EXPECT_EQ(ResourceManager::Instance()->GetResourceCountByTid(7), 5);
  EXPECT_TRUE(TaskManager::Instance()->GetTask(8));
  EXPECT_EQ(TaskCounterManager::Instance()->ReadCounter(kCatches), 2);
  EXPECT_EQ(TaskCounterManager::Instance()->ReadCounter(kCarpCatches), 0);
  EXPECT_TRUE(TalkManager::Instance()->GetTalkMap()->ContainsKey(30));
  // Loading saved data must not be taken for a change: nothing may be sent back to the server by
  // the login alone.
  EXPECT_THAT(server.received, testing::IsEmpty());

  // Both changes are made inside one committed transaction, so they have to arrive together in the
  // single message taken below.
  OnWorker([] {
    TransactionScope transaction;
    ResourceManager::Instance()->Change(0, {.subTidMap = {{7, 1}}});
    TarnwickManager::Instance()->GetEntity(1)->Owner()->SetValue(9);
    transaction.Commit(true);
  });
  const pb::data_sync sync = TakeSync();
  // The login stored 5 pieces of wood and the transaction takes 1, so the message carries the
  // resulting count of 4 and not the difference.
  EXPECT_EQ(sync.update_resources().at(1).resources(0).count(), 4);
  EXPECT_EQ(sync.update_entities().at(1).owner(), 9);

  LocalizationManager::Instance()->AddRawString(TranslateCode::SECOND, "s");
  EXPECT_THAT(NumberFormat::TimeStandard(5), testing::EndsWith("5s"));
}

// Only forms that do not come from the cache are counted. Two of the three prepared forms are new,
// and the first round of endings finishes one of them, so the flag survives any number of frames.
// After the second ending it holds for one more step and is cleared in the next.
TEST_F(CompositionRoot, ScreensInitialiseAtOnceUntilTheFrameAfterTheLastNewFormHasOpened) {
  StartGame("");
  // A reference to the shared flag, so later reads see what the client has done to it in the
  // meantime.
  bool& atOnce = DataRenderer::Family().ForbidAsyncInitialize;
  for (const bool fromCache : {false, false, true}) FormManager::OpenPrepare(nullptr, fromCache);
  atOnce = true;
  for (const bool fromCache : {true, false}) FormManager::OpenEnd(nullptr, fromCache);
  Step(3);
  EXPECT_TRUE(atOnce);
  FormManager::OpenEnd(nullptr, false);
  Step();
  EXPECT_TRUE(atOnce);
  Step();
  EXPECT_FALSE(atOnce);
}

TEST_F(CompositionRoot, AnObjectsLifeStateFollowsItsRenderer) {
  StartGame("");
  // An object without the life state component has to pass through the same hook without trouble.
  DRSceneObjectActive::DoActive(SceneObject::Create("Plain"), true);
  const auto state = SceneObject::Create("Watched")->AddComponent<EngineLifeStateUtility>();
  DRSceneObjectActive::DoActive(state->Owner(), true);
  EXPECT_TRUE(state->active);
}

// The collider sits on a child in the layer named "Building", while the events are raised with the
// root, so the handler has to search the hierarchy. A new house is used for each event, which
// shows that either one adds the modifier by itself.
TEST_F(CompositionRoot, BuildingsLoadedInViewAreMarkedUnwalkableAsTheirLoadStartsAndEnds) {
  StartGame("");
  Layers::SetName(9, "Building");
  for (const bool starting : {true, false}) {
    const Ptr<SceneObject> house = SceneObject::Create("House");
    const Ptr<SceneObject> wall = SceneObject::Create("Wall", house);
    wall->AddComponent<BoxCollider>();
    wall->SetLayer(9);
    (starting ? AssetLoadForbidByInView::StartEvent : AssetLoadTemplateByInView::LoadOverEvent).Raise(house);
    EXPECT_TRUE(wall->FindComponent<NavMeshModifier>()) << (starting ? "at the start" : "once loaded");
  }
}

TEST_F(CompositionRoot, RestingAnimatorsSitOutALayoutPass) {
  TempContent content;
  content.Write("normal.controller", R"({"layers": {"Base": {"states": {"Normal": {}}}}})");
  content.Write("busy.controller", R"({"layers": {"Base": {"states": {"Busy": {}}}}})");
  content.Write("screen.template", R"({"components": {"RectTransform": {}, "Animator": {"controller": "normal"}},
    "children": {
      "Aside": {"components": {"Animator": {"controller": "normal"}}},
      "List": {"components": {"RectTransform": {}, "UI.ScrollRect": {"content": "Rows"}, "ScrollView": {"m_Item": "Rows/Item"}},
        "children": {"Rows": {"components": {"RectTransform": {}}, "children": {
          "Item": {"components": {"RectTransform": {}, "Animator": {"controller": "normal"}}},
          "Button": {"components": {"Animator": {"controller": "normal"}}},
          "Spinner": {"components": {"Animator": {"controller": "busy"}}}}}}}}})");
  StartGame("");
  const Ptr<SceneObject> screen = Assets::Require<Template>("screen")->Instantiate();
  Step();
  // Switches the list item on, so that its absence from the held names concerns an active item.
  screen->FindChild("List/Rows/Item")->SetActive(true);
  const auto layOut = [&] {
    // The empty first entry stands for a rebuilt transform that no longer exists and has to be
    // skipped.
    const Weak<RectTransform> rebuilt[] = {nullptr, RectTransform::Of(screen->FindChild("List"))};
    UIUpdate::OnLayoutComplete(rebuilt);
  };
  const auto held = [&] {
    std::string names;
    for (const auto animator : screen->FindAllInChildren<Animator>()) {
      if (!animator->IsRunning()) names += animator->Owner()->Name() + " ";
    }
    return names;
  };

  layOut();
  // The screen contains the rebuilt list and Button lies inside it, and both rest in Normal. Aside
  // is outside the list, Item is the ScrollView's own item and Spinner is in Busy, so these three
  // keep running.
  EXPECT_EQ(held(), "screen Button ");
  SingletonManager::Update(0, 0);
  EXPECT_EQ(held(), "");
  // The first pass after the animators were released holds none of them; the one after it holds
  // them again. A test that laid out just once here would miss the resting animators.
  layOut();
  EXPECT_EQ(held(), "");
  layOut();
  EXPECT_EQ(held(), "screen Button ");
}

}  // namespace
}  // namespace project
