// The manager's life and data. Requests are in tarnwick_manager_requests.cpp, the server's side in
// tarnwick_manager_sync.cpp.
#include "tarnwick/runtime/tarnwick_manager.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/auto_flush.h"
#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/entity_index.h"
#include "tarnwick/runtime/success_actions.h"

namespace tarnwick {

DESCRIBE(TarnwickManager, "Tarnwick");

namespace {

// Null from constant initialization, before any code runs, so a binding set while libraries load
// is not overwritten later.
void (*s_BindingOnLoad)() = nullptr;
void (*s_BindingLateUpdate)() = nullptr;

}  // namespace

void TarnwickManager::SetBinding(void (*initializeOnLoad)(), void (*lateUpdate)()) {
  s_BindingOnLoad = initializeOnLoad;
  s_BindingLateUpdate = lateUpdate;
}

void TarnwickManager::InitializeOnLoad() {
  if (s_BindingOnLoad) s_BindingOnLoad();
}

// The index is built on the entity map, so the map has to be declared before it. AutoFlush
// receives a manager that is still under construction.
TarnwickManager::TarnwickManager()
    : m_EntityMap(EntityMap::New()),
      m_DynamicPropertyMap(PropertyMap::New()),
      m_EntityIndex(Make<EntityIndex>(m_EntityMap)),
      m_AutoFlush(Make<AutoFlush>(*this)),
      m_SuccessActions(Make<SuccessActions>()) {}

// Defined here, where the classes that the header only declares are complete, as releasing their
// references requires.
TarnwickManager::~TarnwickManager() = default;

int32_t TarnwickManager::Priority() const {
  // A manager that does not exist counts as kFirstPriority. With priorities of 0 and 50, the
  // result is 150.
  const auto priorityOf = [](Ptr<Singleton> manager) { return manager ? manager->Priority() : kFirstPriority; };
  return std::max(priorityOf(ResourceManager::Instance()), priorityOf(TaskManager::Instance())) + 100;
}

void TarnwickManager::Initialize() {
  const Ptr<TransactionManager> transactions = TransactionManager::Instance();
  // Registered under this manager, so that the maps take part in its transactions; Commit and
  // Rollback below handle only what lies outside them.
  transactions->Register(this, m_EntityMap);
  transactions->Register(this, m_DynamicPropertyMap);
  transactions->Register(this, m_AutoFlush->RunningFlowMap());

  if (IRequester* requester = GetExternalAction<IRequester>()) {
    requester->Register({this, &Self::OnReceiveMessage}, {this, &Self::OnDynamicChanged});
  }
  // GetComputeUnit finds nothing before this, so it comes ahead of the login handler, the flush
  // routine and m_Initialized.
  m_ComputeUnitMap = UnitRegistry::CreateAll();
  if (IDataPersistent* persistent = GetExternalAction<IDataPersistent>()) persistent->OnLogin({this, &Self::OnLogin});
  m_RunningFlowFlushRoutine = RoutineUtility::StartRoutine(nullptr, m_AutoFlush->EveryFrame());
  // Set after the units are made: a thread that reads true from this atomic also sees them.
  m_Initialized = true;

  for (ConfigTable* table :
       {&ComputeUnitTable::s_Table, &DynamicPropertyGroupTable::s_Table, &DynamicPropertyTable::s_Table,
        &EntityFlowTable::s_Table, &EntityTable::s_Table, &StartupTable::s_Table}) {
    table->Request();
  }
}

void TarnwickManager::Shutdown() {
  // Cleared first, so that no new requests are taken while the data goes away.
  m_Initialized = false;
  // Stopped before the map of running flows is emptied, so the routine does not run on during the
  // clearing.
  RoutineUtility::StopRoutine(m_RunningFlowFlushRoutine);
  m_AutoFlush->RunningFlowMap()->Clear();
  // Emptied and not replaced, since the entity index and the transaction manager were given these
  // same map objects.
  m_EntityMap->Clear();
  m_DynamicPropertyMap->Clear();
  m_ComputeUnitMap.clear();
}

void TarnwickManager::LateUpdate(float, float) {
  if (s_BindingLateUpdate) s_BindingLateUpdate();
}

void TarnwickManager::Commit() {
  m_AutoFlush->Invalidate();
  m_SuccessActions->CommitLayer();
  HandleDataPersistent();
}

// The actions taken are discarded, which is how a rollback drops what its steps wanted done.
void TarnwickManager::Rollback() { m_SuccessActions->TakeLayer(); }

void TarnwickManager::WhenRequestSucceeds(Action action) { m_SuccessActions->Add(std::move(action)); }

void TarnwickManager::HandleDataPersistent() {
  IDataPersistent* persistent = GetExternalAction<IDataPersistent>();
  // The layer being committed still counts: the commit of a nested layer 2 writes nothing, and
  // that of layer 1 writes both maps. A call outside a transaction writes too.
  if (!persistent || TransactionManager::Instance()->Layer() > 1) return;
  persistent->WriteEntities(m_EntityMap);
  persistent->WriteDynamicProperties(m_DynamicPropertyMap);
}

std::vector<Ref<Entity>> TarnwickManager::EntitiesOfKind(Tid entityTid) const {
  return m_EntityIndex->OfKind(entityTid);
}

int64_t TarnwickManager::CountOfKind(Tid entityTid) const { return m_EntityIndex->CountOfKind(entityTid); }

int64_t TarnwickManager::CountChildrenOfKind(Uid parentUid, Tid entityTid) const {
  return m_EntityIndex->CountChildrenOfKind(parentUid, entityTid);
}

Uid TarnwickManager::LargestUid() const { return m_EntityIndex->LargestUid(); }

void TarnwickManager::AddEntity(Ptr<Entity> entity) {
  // If the uid is taken, the present entity stays and the new one is ignored without notice.
  if (!GetEntity(entity->Uid())) m_EntityMap->SetItem(entity->Uid(), entity);
}

void TarnwickManager::RemoveEntity(Uid entityUid) { m_EntityMap->DelItem(entityUid); }

Ptr<ComputeUnit> TarnwickManager::GetComputeUnit(Tid computeUnitTid) const {
  const auto unit = m_ComputeUnitMap.find(computeUnitTid);
  // The map owns the unit, so the pointer holds until Shutdown clears the map.
  return unit == m_ComputeUnitMap.end() ? nullptr : unit->second.Get();
}

Tid TarnwickManager::GetComputeUnitTid(const std::type_info& unitClass) const {
  // No unit is registered before Initialize has made them, nor after Shutdown.
  return m_ComputeUnitMap.empty() ? -1 : UnitRegistry::TidOf(unitClass);
}

}  // namespace tarnwick
