/*
 * Switches the ship scene over to another player's ship and back again. Show requests the ship's
 * data; OnShipInfo redirects bindings, camera and forms, then has the thread manager copy the
 * resources and entities into the local logic, and only after that is the root shifted and the
 * displays switched on. Hide goes the other way and takes the copies out again, guided by
 * EntityUidSet and s_CopiedResources, which record what was put in. While the binding hooks are
 * set, task queries from components under this one are answered from the stored reply, others from
 * the local TaskManager.
 */
#include "project/scene/other_player_display_manager.h"

#include "binding/decorator/assert_task_state.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/scene/asset_load_template_with_loading.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "rules/network/commands.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/tarnwick_utility.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

// Showing another player's ship

namespace project {
namespace {

constexpr char kShowTag[] = "OtherPlayerDisplayManager.Show";
constexpr char kHideTag[] = "OtherPlayerDisplayManager.Hide";

// Takes the raw number, since records carry their state as an integer. CompleteInput and Over
// count as done along with Complete, so a task stays complete in whichever of the three it rests.
bool IsDone(int64_t state) {
  return state == static_cast<int64_t>(Task::State::Complete) ||
         state == static_cast<int64_t>(Task::State::CompleteInput) || state == static_cast<int64_t>(Task::State::Over);
}

/// The first record that answers for that uid: one with the uid key for 0 or its own uid, one without for 0 only.
const pb::task* MatchingRecord(const pb::net_ship_base_info& ship, Tid taskTid, Uid taskUid) {
  // The result points into `ship`, so it must not outlive that message. With taskUid 0 the first
  // record wins whatever its uid; with taskUid 5, a record with uid 5 matches, while one with uid
  // 7 or without the key is passed over.
  const auto tasks = ship.task_map().find(taskTid);
  if (tasks == ship.task_map().end()) return nullptr;
  for (const pb::task& record : tasks->second.value()) {
    const auto uid = record.extra().find(Task::EXTRA_UID);
    if (uid == record.extra().end() ? taskUid == 0 : taskUid == 0 || taskUid == uid->second.int64_value()) {
      return &record;
    }
  }
  return nullptr;
}

// Sets or clears the four hooks together, so tasks and entities are never answered for different
// players. The lambdas capture nothing and go through static methods that look up s_Instance at
// each call, so they hold no pointer to a component that may be destroyed.
void SetBindingHooks(bool on) {
  using Self = OtherPlayerDisplayManager;
  binding::DDAssertTaskState::IsComplete1Callback =
      on ? Callback<bool(Ptr<Component>, Tid)>(
               [](Ptr<Component> target, Tid tid) { return Self::IsComplete(target, tid); })
         : nullptr;
  binding::DDAssertTaskState::IsComplete2Callback =
      on ? Callback<bool(Ptr<Component>, Tid, Uid)>(
               [](Ptr<Component> target, Tid tid, Uid uid) { return Self::IsComplete(target, tid, uid); })
         : nullptr;
  binding::DDAssertTaskState::GetTaskStateCallback =
      on ? Callback<int64_t(Ptr<Component>, Tid, Uid)>(
               [](Ptr<Component> target, Tid tid, Uid uid) { return Self::GetTaskState(target, tid, uid); })
         : nullptr;
  binding::DPEntity::FilterCallback = on ? Callback<bool(Ptr<Component>, Uid)>([](Ptr<Component> target, Uid uid) {
    return Self::EntityFilter(target, uid);
  })
                                         : nullptr;
}

/// The main camera's virtual camera and its brain, or none.
std::pair<Ptr<VirtualCameraBase>, Ptr<CameraBrain>> MainVirtualCamera() {
  // Either half of the pair may be null on its own: a brain without an active virtual camera gives
  // {null, brain}. Callers therefore test each one they use.
  const Ptr<Camera> camera = Camera::Main();
  const Ptr<CameraBrain> brain = camera ? camera->Owner()->FindInChildren<CameraBrain>(Inactive::Include) : nullptr;
  return {brain ? brain->ActiveVirtualCamera() : nullptr, brain};
}

// The hook is optional, and without it the bounds stay as they are. `fits` picks the scene whose
// bounds apply: the ship scene during a visit from elsewhere, the current scene afterwards.
void ApplyCameraBounds(const std::function<bool(const Scene&)>& fits) {
  if (OtherPlayerDisplayManager::ApplyCameraBoundsOf) OtherPlayerDisplayManager::ApplyCameraBoundsOf(fits);
}

bool InShipScene() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  return scenes && scenes->IsShipScene();
}

}  // namespace

// The displays are collected from this object alone and held weakly. They must be collected before
// SetDisplays, which walks m_Displays. If several of them show the ship, the last one becomes
// m_ShipDisplay.
void OtherPlayerDisplayManager::OnCreated() {
  s_Instance = this;
  for (const Ptr<IOtherPlayerDisplay>& display : Owner()->FindComponents<IOtherPlayerDisplay>()) {
    m_Displays.emplace_back(display);
    if (display->ShowsShip()) m_ShipDisplay = As<Component>(display);
  }
  SetDisplays(false);  // empty until a player is shown
}

void OtherPlayerDisplayManager::OnDestroyed() {
  // Cleared only if it still points here: another instance may have registered itself before this
  // one is destroyed, and it must stay the live one.
  if (s_Instance.Is(this)) s_Instance = nullptr;
}

void OtherPlayerDisplayManager::SetDisplays(bool on) const {
  for (const Weak<IOtherPlayerDisplay>& each : m_Displays) {
    if (const Ptr<IOtherPlayerDisplay> display = each) display->SetState(on);
  }
}

// Decides whose data a component sees: under this component in the hierarchy it is the visited
// player's, anywhere else the local player's. A null target counts as outside.
bool OtherPlayerDisplayManager::UnderDisplay(Ptr<Component> target) {
  return target && target->Owner()->FindInParents<OtherPlayerDisplayManager>(Inactive::Include);
}

// Null until a live instance has received a reply. The pointer leads into m_Msg, which the next
// reply overwrites, so use it at once and do not keep it. Hide leaves m_Msg in place, so a
// non-null result does not prove that a visit is still on.
const pb::net_ship_base_info* OtherPlayerDisplayManager::ShownReply() {
  const Ptr<OtherPlayerDisplayManager> live = s_Instance;
  return live && live->m_Msg ? &*live->m_Msg : nullptr;
}

bool OtherPlayerDisplayManager::IsComplete(Ptr<Component> target, Tid taskTid, Uid taskUid) {
  if (!UnderDisplay(target)) return TaskHandleAutoComplete::IsComplete(taskTid, taskUid);
  return IsShownComplete(taskTid, taskUid);
}

int64_t OtherPlayerDisplayManager::GetTaskState(Ptr<Component> target, Tid taskTid, Uid taskUid) {
  if (!UnderDisplay(target)) {
    // A null TaskManager and an unknown task both give 0, the same answer that GetShownTaskState
    // gives when it has no record.
    const Ref<Task> task = TaskManager::Instance() ? TaskManager::Instance()->GetTask(taskTid, taskUid) : nullptr;
    return task ? static_cast<int64_t>(task->GetState()) : 0;
  }
  return GetShownTaskState(taskTid, taskUid);
}

// Components outside the display let every entity through. Those under it accept only uids
// recorded during the copy, which keeps the local player's entities out of the visited ship.
bool OtherPlayerDisplayManager::EntityFilter(Ptr<Component> target, Uid entityUid) {
  return !UnderDisplay(target) || EntityUidSet.Contains(entityUid);
}

void OtherPlayerDisplayManager::MoveAside() {
  const Ptr<SceneObject> moved = root;
  // A shift already in force is left alone, or a second call would add the offset again and
  // MoveBack, which subtracts it once, would not reach the starting place. The test is on the
  // squared length, so 1e-10 means a shift of 0.00001.
  if (m_Offset.LengthSquared() >= 1e-10f || !moved) return;
  // Only x and y are taken. With offset (100, 0, 5) a root at (3, 4, 0) goes to (103, 4, 0), and
  // MoveBack returns it to (3, 4, 0). m_Offset keeps the amount really applied, so a later change
  // of `offset` does not upset the way back.
  m_Offset = {offset.x, offset.y, 0};
  m_PlayerOffset = {};
  moved->GetTransform()->SetPosition(moved->GetTransform()->Position() + m_Offset);
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  if (const Ptr<Component> player = scenes && InShipScene() ? scenes->GetPlayer() : nullptr) {
    // Kept apart from m_Offset because the player is shifted only in the ship scene. Elsewhere it
    // stays zero, and MoveBack then leaves the player where he stands.
    m_PlayerOffset = m_Offset;
    player->GetTransform()->SetPosition(player->GetTransform()->Position() + m_PlayerOffset);
    player->Owner()->BroadcastTransformChanged();
  }
  moved->BroadcastTransformChanged();
}

void OtherPlayerDisplayManager::MoveBack() {
  const Ptr<SceneObject> moved = root;
  if (!moved) return;
  // Without an earlier MoveAside the offset is zero and the root does not move, but the camera is
  // still given back to the player below.
  moved->GetTransform()->SetPosition(moved->GetTransform()->Position() - m_Offset);
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  if (player && m_PlayerOffset.LengthSquared() >= 1e-10f) {
    player->GetTransform()->SetPosition(player->GetTransform()->Position() - m_PlayerOffset);
    player->Owner()->BroadcastTransformChanged();
  }
  m_Offset = {};
  m_PlayerOffset = {};
  const auto [camera, brain] = MainVirtualCamera();
  if (camera && player) {
    camera->SetFollow(player->GetTransform());
    camera->SetLookAt(player->GetTransform());
  }
  moved->BroadcastTransformChanged();
  // Comes after the player's position is restored and the follow target set, since the camera
  // state is computed from both. Forcing the position puts the camera over the player directly.
  if (camera && brain && player) {
    camera->UpdateCameraState(brain->defaultWorldUp, 0);
    const Vec3 at = player->GetTransform()->Position();
    camera->ForceCameraPosition({at.x, at.y, at.z + camera->State().FinalPosition().z}, {});
  }
}

// Weak references and a name taken by value, because the routine runs on over later frames, when
// the form may have closed and the reply that held the name is gone.
Routine OtherPlayerDisplayManager::NameThePlayer(Weak<Component> uidStorage, Weak<Component> nameStorage,
                                                 int64_t roleUid, std::string name) {
  // A storage that is null or destroyed counts as not pending, so closing the form ends the wait
  // instead of keeping the routine running. Values are written only once both storages have one of
  // their own.
  const auto pending = [](const Weak<Component>& storage) {
    const Ptr<binding::DPStorage> each = As<binding::DPStorage>(storage.Get());
    return each && !each->Value();
  };
  while (pending(uidStorage) || pending(nameStorage)) co_await Wait::NextFrame();
  if (const Ptr<binding::DPStorage> each = As<binding::DPStorage>(uidStorage.Get())) each->SetValue(roleUid);
  if (const Ptr<binding::DPStorage> each = As<binding::DPStorage>(nameStorage.Get())) {
    each->SetValue(name.empty() ? DPRoleName::DefaultName() : name);
  }
}

void OtherPlayerDisplayManager::Show(int64_t roleUid, bool force) {
  // One's own ship is not a visit, and this returns before the throttle time is touched.
  if (roleUid == DPRoleUid::RoleUid()) return;
  const int64_t now = Time::NowMillisecond();
  // Calls closer together than kThrottleMilliseconds are dropped; one exactly that far apart
  // passes. ResetRequest sets s_LoadTime to 0, so after a finished or failed request the next call
  // need not wait.
  if (!force && now - s_LoadTime < kThrottleMilliseconds) return;
  s_LoadTime = now;
  // The displays live in the ship scene, so it is loaded first and the call repeated each frame
  // until an instance registers. The repeat passes force = true, since s_LoadTime was set just
  // above and the throttle would swallow it.
  if (!s_Instance) {
    if (const Ptr<SceneManager> scenes = SceneManager::Instance()) scenes->PreLoadShipScene();
    RoutineUtility::DelayOneFrame(nullptr, [roleUid] { Show(roleUid, true); }, kShowTag);
    return;
  }
  // Recorded copies mean that a visit is still on. It is ended before the next request, so that
  // two players' entities and resources do not mix.
  if (!EntityUidSet.Empty() || !ResourceUidMap.Empty()) Hide();
  s_WaitLoading = true;
  pb::net_lookup_role_info request;
  request.set_role_id(roleUid);
  // A refusal, a close or a reply that cannot be read would leave IsLoading true for ever.
  Cmd::LookupShipBaseInfo.OrElse(
      request, [roleUid](const pb::net_ship_base_info& reply) { OnShipInfo(roleUid, reply); }, &ResetRequest);
}

void OtherPlayerDisplayManager::ResetRequest() {
  s_LoadTime = 0;
  s_WaitLoading = false;
}

// True from the request until the last display has finished. A null instance counts as loading
// too, which covers the frames in which Show waits for the ship scene.
bool OtherPlayerDisplayManager::IsLoading() {
  const Ptr<OtherPlayerDisplayManager> live = s_Instance;
  if (s_WaitLoading || !live || AssetLoadTemplateWithLoading::LoadingCount > 0) return true;
  return std::ranges::any_of(live->m_Displays, [](const Weak<IOtherPlayerDisplay>& each) {
    const Ptr<IOtherPlayerDisplay> display = each;
    return display && display->IsLoading();
  });
}

void OtherPlayerDisplayManager::OnShipInfo(int64_t roleUid, const pb::net_ship_base_info& reply) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // An entity stands under its own uid; the key it comes under is not read.
  for (const auto& [key, entity] : reply.entity_map()) {
    // Refused before anything is changed. The copy would take the place of the local entity with
    // the same uid, and Hide, which deletes by uid, would then remove it for good.
    if (logic && logic->GetEntity(entity.uid())) {
      ResetRequest();
      Log::Error("无法查看复制角色的主船场景！");
      return;
    }
  }
  // Hooks, RoleUid and m_Msg are in place before RoleChanged is raised below, so that whoever
  // reacts to it already reads the visited player's data.
  SetBindingHooks(true);
  RoleUid = roleUid;
  const Ptr<OtherPlayerDisplayManager> live = s_Instance;
  if (live) live->m_Msg = reply;
  if (!InShipScene()) {
    ApplyCameraBounds([](const Scene& scene) { return SceneManager::GetSceneTid(scene.Path()) == SceneCode::SHIP; });
  }
  if (const Ptr<Component> ship = live ? live->m_ShipDisplay.Get() : nullptr) {
    if (const auto [camera, brain] = MainVirtualCamera(); camera && brain) {
      // It stands over the friend's ship and follows nothing, until Hide gives it the player again.
      camera->SetFollow(nullptr);
      camera->SetLookAt(nullptr);
      camera->UpdateCameraState(brain->defaultWorldUp, 0);
      const Vec3 at = ship->GetTransform()->Position();
      camera->ForceCameraPosition({at.x, at.y, camera->State().FinalPosition().z}, {});
    }
  }
  // The visit is a change of scene for the forms, but for the one that names the visited player.
  const std::string kept = FormNameOfTemplate(live ? live->formName : std::string());
  FormManager::CloseFormBy([&](Ptr<Form> form) { return form->CloseOnSceneChange() && form->Name() != kept; });
  RoleChanged();
  if (ShowShipSprites) ShowShipSprites(true);
  if (live && !live->formName.empty()) {
    if (const Ptr<Form> form = FormManager::Open(live->formName)) {
      const Ptr<Component> uid = form->Owner()->FindInChildren<binding::DPStorageForInt64>(Inactive::Include);
      const Ptr<Component> name = form->Owner()->FindInChildren<binding::DPStorageForString>(Inactive::Include);
      // The form's storages are filled by a routine, as they may not have values of their own yet.
      // It runs on the live instance, not on the form.
      live->StartRoutine(NameThePlayer(uid, name, roleUid, reply.name()));
    }
  }

  // The first function copies the data, the second runs once that is done. The reply is captured
  // by value because this method has returned its reference by then.
  ThreadManager::Instance()->DoEmergency(
      nullptr,
      [reply] {
        const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
        TransactionScope transaction;
        // A protobuf map has no fixed iteration order; sorting by key makes the copy run in the
        // same order each time.
        for (const auto& [containerTid, container] : SortedByKey(reply.container_map())) {
          const Ref<ResourceContainer> own = FindResourceContainer(containerTid);
          if (!own) continue;
          for (const pb::resource& stack : container.resources()) {
            // Recorded first, so that whoever hears of the addition can tell whose it is.
            ResourceUidMap.Set(stack.uid(), containerTid);
            s_CopiedResources.emplace_back(stack.uid(), containerTid);
            own->Resources()->AddItem(rules::ResourceUtility::NewResource(stack));
          }
        }
        for (const auto& [key, message] : SortedByKey(reply.entity_map())) {
          // Added before the entity itself, so that EntityFilter already accepts the uid when the
          // new entity is noticed. It is recorded even when there is no logic manager, and Show
          // then still sees a visit to end.
          EntityUidSet.Add(message.uid());
          if (logic) {
            logic->GetEntities()->SetItem(message.uid(), rules::TarnwickUtility::ToEntity(DSEntity::New(message)));
          }
        }
        transaction.Commit(/*requireSync=*/false);
      },
      [] {
        // Looked up again, as the component may have been destroyed since the reply. The shift
        // comes before the displays are switched on, so they build at the shifted place.
        if (const Ptr<OtherPlayerDisplayManager> shown = s_Instance) {
          shown->MoveAside();
          shown->SetDisplays(true);  // they build the visited player's ship now
        }
        // Last, so that IsLoading passes without a gap from the request flag to the displays' own
        // loading.
        ResetRequest();
      },
      kShowTag);
}

void OtherPlayerDisplayManager::Hide() {
  // The hooks go first, so that everything refreshed further down, RoleChanged included, reads the
  // local player's tasks and entities again.
  SetBindingHooks(false);
  RoleUid = 0;
  if (ShowShipSprites) ShowShipSprites(false);
  const auto thread = ThreadManager::Instance();
  if (thread) {
    // A visit that ends ashore leaves the ship scene behind: the sprites that the visit showed there leave the view.
    thread->Do(
        nullptr, [] {}, SceneManager::OwnScene(),
        [] {
          const Ptr<SceneManager> scenes = SceneManager::Instance();
          // Asked again here because the scene may have changed between Hide and this call.
          if (!scenes || InShipScene() || !SceneManager::SpritesExitView) return;
          const Ptr<Component> shipPlayer = scenes->GetShipPlayer();
          if (const Ptr<Scene> ship = shipPlayer ? shipPlayer->GetScene() : nullptr)
            SceneManager::SpritesExitView(ship->Handle());
        },
        kHideTag);
  }
  if (!InShipScene()) {
    const int32_t current = SceneManager::CurrentScene();
    ApplyCameraBounds([current](const Scene& scene) { return scene.Handle() == current; });
  }
  if (const Ptr<OtherPlayerDisplayManager> live = s_Instance) {
    live->SetDisplays(false);
    live->MoveBack();
  }
  RoleChanged();
  if (RefreshSprites) {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
    RefreshSprites(player ? player->GetTransform()->Position() : Vec3{});
  }
  // Without a thread manager the visible part is still undone, but the copies and their records
  // stay; the next Show finds the records and calls Hide again.
  if (!thread) return;
  thread->DoEmergency(
      nullptr,
      [] {
        const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
        TransactionScope transaction;
        if (logic) {
          for (const Uid uid : logic->GetEntities()->Keys()) {
            if (EntityUidSet.Contains(uid)) logic->GetEntities()->DelItem(uid);
          }
        }
        // The exchange empties the list before the loop, so a second Hide finds nothing to remove
        // twice. Each entry takes out one stack.
        for (const auto& [uid, containerTid] : std::exchange(s_CopiedResources, {})) {
          const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
          if (!container) continue;
          const Ref<List<Resource>>& stacks = container->Resources();
          // Searches from the end and stops at the first match. With uids 7, 9, 7 an entry for 7
          // removes index 2 and leaves 7, 9, so an earlier stack with the same uid survives.
          for (int64_t i = stacks->Count() - 1; i >= 0; --i) {
            if (stacks->GetItem(i)->Uid() == uid) {
              stacks->DelItem(static_cast<int>(i));
              break;
            }
          }
        }
        transaction.Commit(/*requireSync=*/false);
        // Cleared only after the removal, which reads EntityUidSet to tell copies from the
        // player's own entities.
        EntityUidSet.Clear();
        ResourceUidMap.Clear();
      },
      [] {
        // The merge finds no copied entity now.
        const Ptr<OtherPlayerDisplayManager> live = s_Instance;
        const Ptr<SceneObject> moved = live ? live->root.Get() : nullptr;
        Ptr<Component> ship;
        for (const Ptr<IOtherPlayerDisplay>& each :
             moved ? moved->FindAllInChildren<IOtherPlayerDisplay>(Inactive::Include)
                   : std::vector<Ptr<IOtherPlayerDisplay>>{}) {
          if (each->ShowsShip()) {
            ship = As<Component>(each);
            break;
          }
        }
        const Ptr<PolygonColliderCombine2D> combine =
            ship ? ship->Owner()->FindInParents<PolygonColliderCombine2D>(Inactive::Include) : nullptr;
        if (combine) combine->Combine();
      },
      kHideTag);
}

// The shown player's tasks and counters

bool OtherPlayerDisplayManager::IsShownComplete(Tid taskTid, Uid taskUid) {
  // No reply means not complete, rather than falling back to the local player's task.
  const pb::net_ship_base_info* shown = ShownReply();
  if (!shown) return false;
  const auto tasks = TaskManager::ExternalAction();
  // A condition task has its state worked out from the visited player's counters. Any record for
  // it in the reply is not consulted.
  if (tasks && tasks->IsConditionTask(taskTid)) {
    return CheckReached(tasks->GetTaskCounterType(taskTid), tasks->GetTaskCounters(taskTid));
  }
  const pb::task* record = MatchingRecord(*shown, taskTid, taskUid);
  return record && IsDone(record->state());
}

int64_t OtherPlayerDisplayManager::GetShownTaskState(Tid taskTid, Uid taskUid) {
  const pb::net_ship_base_info* shown = ShownReply();
  if (!shown) return 0;
  const auto tasks = TaskManager::ExternalAction();
  if (tasks && tasks->IsConditionTask(taskTid)) {
    const bool reached = CheckReached(tasks->GetTaskCounterType(taskTid), tasks->GetTaskCounters(taskTid));
    // A condition task knows just these two states here. Over is among those IsDone accepts, so
    // this agrees with IsShownComplete.
    return static_cast<int64_t>(reached ? Task::State::Over : Task::State::Start);
  }
  const pb::task* record = MatchingRecord(*shown, taskTid, taskUid);
  return record ? record->state() : 0;
}

int64_t OtherPlayerDisplayManager::ShownCounter(Tid counterTid) {
  const pb::net_ship_base_info* shown = ShownReply();
  if (!shown) return 0;
  const auto found = shown->counter_map().find(counterTid);
  // A counter absent from the reply counts as 0, so it fails any positive requirement.
  return found == shown->counter_map().end() ? 0 : found->second;
}

bool OtherPlayerDisplayManager::CheckReached(Task::CounterType counterType, const TaskCounters& counterValueMap) {
  // Must come before the switch: no requirements means reached for each type, whereas
  // CheckReachedAny returns false for an empty map.
  if (counterValueMap.Empty()) return true;
  switch (counterType) {
    case Task::CounterType::Total:
      return CheckReachedTotal(counterValueMap);
    case Task::CounterType::All:
      return CheckReachedAll(counterValueMap);
    case Task::CounterType::Any:
      return CheckReachedAny(counterValueMap);
  }
  throw std::out_of_range("counterType");
}

bool OtherPlayerDisplayManager::CheckReachedTotal(const TaskCounters& counterValueMap) {
  // Per counter, signed: the sums would then always agree.
  for (const auto& [tid, required] : counterValueMap) {
    if (ShownCounter(tid) < required) return false;
  }
  return true;
}

bool OtherPlayerDisplayManager::CheckReachedAll(const TaskCounters& counterValueMap) {
  for (const auto& [tid, required] : counterValueMap) {
    // Compares the size of the counter and ignores its sign: a counter at -5 meets a requirement
    // of 5 but not one of 6. One counter that falls short decides the result.
    if (std::abs(ShownCounter(tid)) < required) return false;
  }
  return true;
}

bool OtherPlayerDisplayManager::CheckReachedAny(const TaskCounters& counterValueMap) {
  for (const auto& [tid, required] : counterValueMap) {
    // One counter is enough: with 3 and 10 required, counters at -3 and 0 give true through the
    // first.
    if (std::abs(ShownCounter(tid)) >= required) return true;
  }
  return false;
}

DESCRIBE(OtherPlayerDisplayManager, "Project.Base").Field(FIELD(root)).Field(FIELD(offset)).Field(FIELD(formName));

}  // namespace project
