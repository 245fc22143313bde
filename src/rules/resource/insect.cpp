/*
 * Collects the uids of insects seen in the recycling list of the ship's insect case. Once login
 * has succeeded, Initialize passes the present entities to OnEntity and subscribes to later ones.
 * OnEntity goes on to Listen if the case already has its list, and otherwise waits for that
 * property to be added. Listen takes in the list's present and future items through Remember,
 * which shares its lock with IsInsectRecycled.
 */
#include "rules/resource/insect.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/base/data_sync_manager.h"
#include "rules/base/visited_entities.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {
namespace {

constexpr Tid kRecyclingListId = logic::DynamicPropertyCode::INSECT_RECYCLE_MACHINE_RECYCLING_INSECT_LIST;

}  // namespace

bool Insect::IsInsectRecycled(Uid uid) const {
  const std::scoped_lock lock(m_Lock);
  return m_RecycledInsectUidList.contains(uid);
}

void Insect::Initialize() {
  m_Shut = false;
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!sync || !sync->LoginSuccess() || !logic) {
    // Until login has succeeded this tries again each frame. The retry captures no object: it
    // looks the singleton up anew and checks m_Shut, so a Shutdown in between ends the chain.
    RoutineUtility::DelayOneFrame(
        nullptr,
        [] {
          const Ptr<Insect> insect = Instance();
          if (insect && !insect->m_Shut) insect->Initialize();
        },
        "Insect.Initialize");
    return;
  }
  const Ref<tarnwick::EntityMap>& entities = logic->GetEntities();
  // Entities that are already there raise no add event, so they are walked here once.
  for (const auto& [uid, entity] : *entities) OnEntity(entity);
  m_EntityAdd = entities->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int64_t&, const Ref<tarnwick::Entity>& entity) { OnEntity(entity); });
}

void Insect::Shutdown() {
  // Stops a retry of Initialize that is still waiting for its frame.
  m_Shut = true;
  m_EntityAdd = {};
  m_DynamicPropAddCallBackMap.clear();
  m_ResListItemAddCallBackMap.clear();
}

void Insect::OnEntity(const Ref<tarnwick::Entity>& entity) {
  // Cases of a visited player's ship are passed over, so only the own machine counts.
  if (!entity || VisitedEntities::EntityUids.Contains(entity->Uid())) return;
  if (entity->Tid() != EntityCodeCode::INSECT_CASE_SHIP) return;
  if (const Ref<List<Resource>> list = entity->GetDynamicProperty<List<Resource>>(kRecyclingListId)) {
    return Listen(list);
  }
  const Ref<tarnwick::PropertyMap>& properties = entity->DynamicPropertyMap();
  if (!properties) return;
  // An entity can be reported more than once; dropping the earlier entry for the same map leaves a
  // single handler waiting on it.
  std::erase_if(m_DynamicPropAddCallBackMap, [&](const auto& entry) { return Same(entry.first, properties); });
  Subscription added = properties->OnGenericItemAdd.Subscribe(
      this, [this, properties](Ptr<Object>, const int64_t& propertyTid, const Ref<Object>& value) {
        // Other properties of the case arrive here too, and the handler stays subscribed until the
        // recycling list comes.
        if (propertyTid != kRecyclingListId) return;
        // Taking the entry out ends this very handler, so keep what it needs first.
        Insect* const self = this;
        const Ref<tarnwick::PropertyMap> map = properties;
        const Ref<List<Resource>> list = Cast<List<Resource>>(value);
        std::erase_if(self->m_DynamicPropAddCallBackMap, [&](const auto& entry) { return Same(entry.first, map); });
        if (list) self->Listen(list);
      });
  m_DynamicPropAddCallBackMap.emplace_back(properties, std::move(added));
}

void Insect::Listen(const Ref<List<Resource>>& list) {
  // Runs even for a list that is already followed; the uids form a set, so repeating them changes
  // nothing.
  for (const Ref<Resource>& resource : list) Remember(resource);
  // One subscription for each list is enough, so a list met again is not subscribed to twice.
  if (std::ranges::any_of(m_ResListItemAddCallBackMap, [&](const auto& entry) { return Same(entry.first, list); })) {
    return;
  }
  Subscription added = list->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<Resource>& resource) { Remember(resource); });
  m_ResListItemAddCallBackMap.emplace_back(list, std::move(added));
}

void Insect::Remember(const Ref<Resource>& resource) {
  if (!resource) return;
  // The lock guards only the uid set, which other threads read; the subscriptions are left to the
  // main thread.
  const std::scoped_lock lock(m_Lock);
  m_RecycledInsectUidList.insert(resource->Uid());
}

DESCRIBE(Insect, "Project.Runtime.Resource");

}  // namespace rules
