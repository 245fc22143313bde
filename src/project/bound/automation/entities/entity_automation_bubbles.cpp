// The bubbles reserved for the buildings' work under way, and the player's current bubble count that they are
// measured against.
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/entities/entity_automation_store.h"

#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using automation_store::Info;
using automation_store::S;
using logic::DynamicPropertyCode;

}  // namespace

// The flag changes under the lock, while the event follows after it and only on a real flip, so
// repeating a state stays silent.
void EntityAutomationState::SetNoEnough(bool lacking) {
  {
    const std::lock_guard lock(S().mutex);
    if (S().noEnough == lacking) return;
    S().noEnough = lacking;
  }
  OnBubbleNoEnoughStateChanged(lacking);
}

// Any earlier reservation of the building is dropped first, so it holds at most one, and a refused
// request leaves it with none. With 10 bubbles, 7 reserved and 3 of those held by this building, a
// request for 5 fits: 7 - 3 + 5 = 9.
bool EntityAutomationState::AddBubblePreDeduct(Uid entityUid, int64_t count, int64_t startTime, int64_t duration) {
  RemoveBubblePreDeduct(entityUid);
  const Info info{count, startTime, duration};
  {
    const std::lock_guard lock(S().mutex);
    const int64_t current = S().currentBubble ? S().currentBubble->Value() : 0;
    if (SaturatingAdd(S().preDeduct, count) <= current) {
      S().reservations.Set(entityUid, info);
      S().preDeduct = SaturatingAdd(S().preDeduct, count);
      // Marks success for the test after the lock; info was filled earlier, so the map and the
      // listener get the real amount.
      count = -1;
    }
  }
  if (count != -1) {
    SetNoEnough(true);
    return false;
  }
  OnPreDeductInfoAdded(entityUid, info);
  return true;
}

void EntityAutomationState::RemoveBubblePreDeduct(Uid entityUid) {
  Info removed;
  {
    const std::lock_guard lock(S().mutex);
    const Info* found = S().reservations.Find(entityUid);
    if (!found) return;
    removed = *found;
    S().reservations.Remove(entityUid);
    S().preDeduct -= removed.Count;
  }
  OnPreDeductInfoRemoved(entityUid, removed);
}

int64_t EntityAutomationState::PreDeductBubble() {
  const std::lock_guard lock(S().mutex);
  return S().preDeduct;
}

bool EntityAutomationState::BubbleNoEnough() {
  const std::lock_guard lock(S().mutex);
  return S().noEnough;
}

// Going from 3 to 0 sets the shortage, 0 to 2 clears it, and 5 to 3 leaves it as it was.
void EntityAutomationState::OnCurrentBubblePropValueChanged(int64_t oldCount, int64_t newCount) {
  if (newCount < 1) SetNoEnough(true);
  // Any rise clears it, covered or not; the next failing reservation sets it again.
  if (newCount > oldCount) SetNoEnough(false);
}

void EntityAutomationState::BindCurrentBubble() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return;
  const auto bind = [](Ref<Int64> prop) {
    const std::lock_guard lock(S().mutex);
    S().currentBubble = prop;
    S().bubbleChange =
        prop->OnValueChanged.Subscribe([](Ptr<Object>, const int64_t& oldCount, const int64_t& newCount) {
          OnCurrentBubblePropValueChanged(oldCount, newCount);
        });
  };
  if (const Ref<Int64> prop = logic->GetDynamicProperty<Int64>(DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT)) {
    bind(prop);
    // Old and new are equal here, so a count below 1 sets the shortage, but a positive one does
    // not clear a flag kept from before.
    OnCurrentBubblePropValueChanged(prop->Value(), prop->Value());
    return;
  }
  S().bubbleAdd = logic->GetDynamicProperties()->OnGenericItemAdd.Subscribe(&OnPropAdd);
  // Until the property turns up the count reads as 0, which sets the shortage.
  OnCurrentBubblePropValueChanged(0, 0);
}

void EntityAutomationState::OnPropAdd(Ptr<Object>, const int64_t& propId, const Ref<Object>& prop) {
  if (propId != DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT) return;
  const Ref<Int64> value = As<Int64>(prop);
  if (!value) return;
  // Declared outside the locked block, so the wait for the property ends only after the mutex is
  // released.
  Subscription ended;
  {
    const std::lock_guard lock(S().mutex);
    ended = std::move(S().bubbleAdd);
    S().currentBubble = value;
    S().bubbleChange =
        value->OnValueChanged.Subscribe([](Ptr<Object>, const int64_t& oldCount, const int64_t& newCount) {
          OnCurrentBubblePropValueChanged(oldCount, newCount);
        });
  }
  // An old count of 0 makes a positive first value a rise, which clears the shortage set while
  // waiting.
  OnCurrentBubblePropValueChanged(0, value->Value());
}

}  // namespace project
