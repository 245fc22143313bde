/*
 * Works out how far the working insects fill the placed insect boxes, and raises an event after
 * each recount. Initialize loads the insects and boxes that are already there and subscribes to
 * changes of tasks, insects and entities. The handlers then edit one shared record behind a mutex,
 * and Calc condenses it into a single uid that the static getters read. The mutex is not
 * recursive, so a handler must leave its locked scope before it calls Calc, and listeners are
 * called unlocked because they may use the getters.
 */
#include "project/bound/automation/insect_box.h"

#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/insects.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

struct Boxes {
  std::mutex mutex;  // guards the rest
  // Box uid to insect capacity. A box without an entry is passed over by Calc, which differs from
  // an entry of 0.
  OrderedMap<Uid, int64_t> capacities;
  // Ascending by uid, as Calc fills the boxes in this order and OnShowChanged finds its insertion
  // point by it.
  std::vector<Uid> enabled;
  // The highest box uid that receives an insect, or 0 when none does.
  Uid last = 0;
  OrderedSet<Uid> working;
  // Keyed by the address of the property object, so adding the same property again replaces its
  // subscription instead of doubling it.
  std::unordered_map<const Object*, Subscription> showHandlers;
  std::unordered_map<const Object*, Subscription> capsuleHandlers;
  std::vector<Subscription> handlers;
  /// Counts shutdowns: a retry of an earlier session ends when it finds another.
  uint64_t session = 0;
};

Boxes& B() {
  [[clang::no_destroy]] static Boxes boxes;
  return boxes;
}

/// Where a box's capsule is: fitted, when the box stands in the scene, else in the pack.
int64_t CapacityOf(Ptr<Entity> box, Uid capsuleUid, bool& found) {
  const Ref<Boolean> shown = box->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE);
  const Tid container = shown && shown->Value() ? ResourceContainerCode::CAPSULE : ResourceContainerCode::CAPSULE_PACK;
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  const Ref<Resource> capsule = inventory ? inventory->GetResourceFromContainer(capsuleUid, container) : nullptr;
  const auto row = capsule ? InsectBoxInfoTable::Get(capsule->Tid()) : nullptr;
  // Lets the caller tell a capsule that is missing or has no table row from one whose capacity is
  // 0.
  found = static_cast<bool>(row);
  return row ? row->insect_capacity : 0;
}

constexpr ProfilerTag kBoxInitializeTag = "InsectBox.Initialize";
constexpr ProfilerTag kBoxCalcTag = "InsectBox.Calc";

}  // namespace

DESCRIBE(InsectBox, "Project.Runtime.Automation");

// The shutdown must come first: it raises the session number, which ends any retry still waiting,
// and Initialize then works under the new number. The other way round, the new subscriptions would
// be dropped at once.
ON_FRESH_START(InsectBox) {
  InsectBox::ShutdownState();
  if (const Ptr<InsectBox> boxes = InsectBox::Instance()) boxes->Restart();
}

bool InsectBox::IsInsectBoxWorking(Uid entityUid) {
  const std::lock_guard lock(B().mutex);
  // Compares uids only, so it relies on boxes being filled in ascending order. With 20 as the last
  // uid, boxes 10 and 20 work and 30 does not.
  return B().last >= entityUid;
}

Uid InsectBox::LastWorkingInsectBoxUid() {
  const std::lock_guard lock(B().mutex);
  return B().last;
}

std::vector<Uid> InsectBox::EnabledInsectBoxes() {
  const std::lock_guard lock(B().mutex);
  return B().enabled;
}

std::vector<Uid> InsectBox::WorkingInsects() {
  const std::lock_guard lock(B().mutex);
  return B().working.Keys();
}

void InsectBox::Initialize() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // All three are needed below. Until they are there, this tries again each frame, bound to the
  // session in which it began.
  if (!EntityAutomationState::Initialized() || !logic || !ResourceManager::Instance()) {
    uint64_t session = 0;
    {
      const std::lock_guard lock(B().mutex);
      session = B().session;
    }
    RoutineUtility::DelayOneFrame(
        this,
        [this, session] {
          bool current = false;
          {
            const std::lock_guard lock(B().mutex);
            current = session == B().session;
          }
          if (current) Initialize();
        },
        kBoxInitializeTag);
    return;
  }
  if (const Ref<ResourceContainer> pack =
          ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)) {
    bool any = false;
    for (const Ref<Resource>& insect : pack->Resources()) {
      const Ref<DSInsectData> data = logic::InsectDataOf(insect);
      const Uid work = data ? data->Members().WorkEntityUid->Value() : 0;
      // An insect counts only while the building it is assigned to has a task; an assignment alone
      // is not enough.
      if (work == 0 || !EntityAutomationState::IsEntityTaskExist(work)) continue;
      const std::lock_guard lock(B().mutex);
      // Add stands before the || so that it runs for each insect, even once any is true.
      any = B().working.Add(insect->Uid()) || any;
    }
    if (any) WorkingInsectCountChanged();
  }
  {
    const std::lock_guard lock(B().mutex);
    B().handlers.push_back(EntityAutomationState::OnInsectEntityUidChanged.Subscribe(&OnInsectEntityUidChanged));
    B().handlers.push_back(EntityAutomationState::OnTaskCreated.Subscribe(&OnTaskCreated));
    B().handlers.push_back(EntityAutomationState::OnTaskStopped.Subscribe(&OnTaskStopped));
  }
  std::vector<Ref<Entity>> entities;
  for (const auto& [uid, entity] : logic->GetEntities()) entities.push_back(entity);
  // OnEntityAdd appends to the enabled list without searching, so the boxes have to arrive in
  // ascending uid order here.
  std::ranges::stable_sort(entities, {}, [](const Ref<Entity>& entity) { return entity->Uid(); });
  for (const Ref<Entity>& entity : entities) OnEntityAdd(entity);
  const std::lock_guard lock(B().mutex);
  B().handlers.push_back(logic->GetEntities()->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int64_t&, const Ref<Entity>& entity) { OnEntityAdd(entity); }));
}

void InsectBox::OnEntityAdd(Ptr<Entity> entity) {
  if (!entity || entity->Tid() != EntityCodeCode::INSECT_BOX) return;
  const Ref<Boolean> shown = As<Boolean>(entity->GetDynamicProperty(DynamicPropertyCode::SHOW_IN_SCENE));
  // Without the property there is nothing to watch, so the box is not tracked at all.
  if (!shown) return;
  const Uid uid = entity->Uid();
  if (shown->Value()) {
    {
      const std::lock_guard lock(B().mutex);
      B().enabled.push_back(uid);
    }
    // The capacity is not recorded yet on a first add, so this recount passes over the box; the
    // one at the end of the method includes it.
    OnEnableBoxCountChanged();
  }
  {
    const std::lock_guard lock(B().mutex);
    B().showHandlers.insert_or_assign(
        shown.Get(), shown->OnValueChanged.Subscribe([uid](Ptr<Object>, const bool& oldValue, const bool& newValue) {
          OnShowChanged(uid, oldValue, newValue);
        }));
  }
  const Ref<Int64> capsule = As<Int64>(entity->GetDynamicProperty(DynamicPropertyCode::CAPSULE_RESOURCE_UID));
  if (!capsule) return;
  {
    const std::lock_guard lock(B().mutex);
    B().capsuleHandlers.insert_or_assign(
        capsule.Get(),
        capsule->OnValueChanged.Subscribe([uid](Ptr<Object>, const int64_t& oldUid, const int64_t& newUid) {
          OnCapsuleChanged(uid, oldUid, newUid);
        }));
  }
  bool found = false;
  const int64_t capacity = CapacityOf(entity, capsule->Value(), found);
  if (!found) return;
  {
    const std::lock_guard lock(B().mutex);
    B().capacities.Set(uid, capacity);
  }
  OnInsectBoxCapacityChange();
}

void InsectBox::OnShowChanged(Uid boxUid, bool oldValue, bool newValue) {
  if (oldValue == newValue) return;
  {
    const std::lock_guard lock(B().mutex);
    std::vector<Uid>& enabled = B().enabled;
    if (newValue) {
      // The first uid not below the new one marks the place that keeps the order: 20 goes into 10,
      // 30 before the 30. If that uid is the box itself, it is already listed and nothing changes.
      const auto at = std::ranges::find_if(enabled, [&](Uid each) { return each >= boxUid; });
      if (at != enabled.end() && *at == boxUid) return;
      enabled.insert(at, boxUid);
    } else if (std::erase(enabled, boxUid) == 0) {
      return;
    }
  }
  OnEnableBoxCountChanged();
}

void InsectBox::OnCapsuleChanged(Uid boxUid, Uid oldUid, Uid newUid) {
  if (oldUid == newUid) return;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> box = logic ? logic->GetEntity(boxUid) : nullptr;
  bool found = false;
  // A box or capsule that cannot be found gives 0, which replaces the capacity recorded before.
  const int64_t capacity = box ? CapacityOf(box, newUid, found) : 0;
  {
    const std::lock_guard lock(B().mutex);
    // Swapping in a capsule of equal capacity cannot move the last working box, so no recount
    // follows.
    if (const int64_t* recorded = B().capacities.Find(boxUid); recorded && *recorded == capacity) return;
    B().capacities.Set(boxUid, capacity);
  }
  OnInsectBoxCapacityChange();
}

void InsectBox::OnTaskCreated(Uid entityUid) {
  bool added = false;
  // The list is fetched before the lock is taken, which is then held only for each single edit.
  for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(entityUid)) {
    const std::lock_guard lock(B().mutex);
    added = B().working.Add(insect->Uid()) || added;
  }
  if (added) WorkingInsectCountChanged();
}

void InsectBox::OnTaskStopped(Uid entityUid) {
  bool removed = false;
  for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(entityUid)) {
    const std::lock_guard lock(B().mutex);
    removed = B().working.Remove(insect->Uid()) || removed;
  }
  if (removed) WorkingInsectCountChanged();
}

void InsectBox::OnInsectEntityUidChanged(Ptr<Resource> res, Uid, Uid newEntity) {
  bool changed = false;
  const bool working = newEntity != 0 && EntityAutomationState::IsEntityTaskExist(newEntity);
  {
    const std::lock_guard lock(B().mutex);
    // Covers both directions. A move between two buildings that both have tasks adds an insect
    // already in the set, so nothing changes and no recount runs.
    changed = working ? B().working.Add(res->Uid()) : B().working.Remove(res->Uid());
  }
  if (changed) WorkingInsectCountChanged();
}

// Hands the working insects out box by box until none remain. With 4 insects and boxes 10, 20 and
// 30 of capacity 2, 3 and 3, box 10 leaves 2, box 20 leaves -1, and the loop stops before 30, so
// the last is 20. The event follows even when the result is the same as before.
void InsectBox::Calc() {
  {
    const std::lock_guard lock(B().mutex);
    // Signed, because the last box may hold more than remain and take the count below zero.
    auto remaining = static_cast<int64_t>(B().working.Size());
    Uid last = 0;
    for (const Uid box : B().enabled) {
      if (remaining < 1) break;
      const int64_t* capacity = B().capacities.Find(box);
      if (!capacity) continue;
      last = box;
      remaining -= *capacity;
    }
    B().last = last;
  }
  AnnounceWorkingBoxes();
}

void InsectBox::AnnounceWorkingBoxes() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  // The event carries no data. When it is queued from another thread, listeners read whatever
  // state holds by the time it runs.
  if (!threads || threads->IsMainThread()) return OnWorkingInsectBoxChanged.RaiseGuarded();
  threads->DoInMainThread(nullptr, [] { OnWorkingInsectBoxChanged.RaiseGuarded(); }, kBoxCalcTag);
}

void InsectBox::ShutdownState() {
  // Declared outside the locked scope, so the subscriptions end after the mutex is released, when
  // the method returns.
  std::vector<Subscription> ended;
  Uid last = 0;
  {
    const std::lock_guard lock(B().mutex);
    ++B().session;
    for (Subscription& handler : B().handlers) ended.push_back(std::move(handler));
    for (auto& [object, handler] : B().showHandlers) ended.push_back(std::move(handler));
    for (auto& [object, handler] : B().capsuleHandlers) ended.push_back(std::move(handler));
    B().handlers.clear();
    B().showHandlers.clear();
    B().capsuleHandlers.clear();
    B().enabled.clear();
    B().working.Clear();
    B().capacities.Clear();
    // Else a box of the last session would still answer that it works, with no insect left to fill it.
    last = std::exchange(B().last, 0);
  }
  // A box shown as working, on a screen that outlives the session, hears that none works now.
  if (last != 0) AnnounceWorkingBoxes();
}

}  // namespace project
