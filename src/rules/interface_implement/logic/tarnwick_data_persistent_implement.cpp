/*
 * Carries logic data in both directions. A login section is merged into what the runtime already
 * holds, and the resulting maps go to the callback that OnLogin has stored; pushes are passed on
 * to the registered requester. In the other direction, the runtime's committed changes are written
 * into the outgoing data_sync, if there is one. OnLogin has to come before the first login, as a
 * section that arrives without a callback is dropped.
 */
#include "rules/interface_implement/logic/tarnwick_data_persistent_implement.h"

#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/logic/logic_changes.h"
#include "rules/interface_implement/logic/logic_merge.h"
#include "rules/interface_implement/logic/tarnwick_requester_implement.h"
#include "rules/network/commands.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {
namespace {

// After a reconnect the runtime holds most of the login already. It would copy lists position by position, and a stack
// takes nothing from one with another uid; so what it holds is merged here, and handed back to it as it is.

Ref<EntityMap> ReadLoginEntities(const pb::tarnwick_login& login) {
  const auto entities = EntityMap::New();
  for (const auto& [uid, message] : SortedByKey(login.entity_map())) {
    const Ref<Entity> held = TarnwickManager::Instance()->GetEntity(uid);
    // MergeEntity does not carry over tid, index or parent. If one of them differs, the uid now
    // stands for another entity, which is read afresh.
    const bool isSame =
        held && held->Tid() == message.tid() && held->Index() == message.index() && held->Parent() == message.parent();
    if (isSame) MergeEntity(*held, message);
    entities->SetItem(uid, isSame ? held : ReadEntity(message));
  }
  return entities;
}

Ref<PropertyMap> ReadLoginProperties(const pb::tarnwick_login& login) {
  PropertyMap& held = *TarnwickManager::Instance()->GetDynamicProperties();
  const auto properties = PropertyMap::New();
  for (const auto& [tid, message] : SortedByKey(login.dynamic_property_map())) {
    const Ref<Object> value = ReadDynamicProperty(tid, message);
    if (!value) continue;
    // Merges into the runtime's own map first and then lists the object found there, so the
    // callback receives what the runtime holds. A held property that the login lacks is not
    // deleted here; it is merely absent from the result.
    ResetDynamicProperty(held, tid, value);
    properties->SetItem(tid, held.GetItem(tid));
  }
  return properties;
}

void OnLogicPush(const pb::net_tarnwick_change& change) {
  // With no requester, or one of another class, the push is ignored.
  if (const auto* requester = dynamic_cast<TarnwickRequesterImplement*>(GetExternalAction<IRequester>())) {
    requester->OnPush(change);
  }
}

Ptr<pb::data_sync> OutgoingLogicSync() {
  return DataSyncManager::OutgoingSync(/*existServer=*/GetExternalAction<IRequester>() != nullptr);
}

}  // namespace

Ptr<TarnwickDataPersistentImplement> TarnwickDataPersistentImplement::Installed() {
  return dynamic_cast<TarnwickDataPersistentImplement*>(GetExternalAction<IDataPersistent>());
}

void TarnwickDataPersistentImplement::Login(const pb::tarnwick_login& login) {
  // C++ leaves open which of the two reads runs first, so neither may come to depend on the other.
  if (m_LoginCallback) m_LoginCallback(ReadLoginEntities(login), ReadLoginProperties(login));
}

void TarnwickDataPersistentImplement::OnLogin(LoginCallback callback) {
  m_LoginCallback = std::move(callback);
  Port::TarnwickChange(&OnLogicPush);
}

void TarnwickDataPersistentImplement::WriteEntities(Ptr<EntityMap> entityMap) {
  if (const auto sync = OutgoingLogicSync()) WriteCommittedEntities(*entityMap, *sync);
}

void TarnwickDataPersistentImplement::WriteDynamicProperties(Ptr<PropertyMap> dynamicPropertyMap) {
  if (const auto sync = OutgoingLogicSync()) WriteCommittedProperties(*dynamicPropertyMap, *sync);
}

// Runs during static initialisation, when no implementation need be registered yet; hence the
// handler looks it up at each login.
[[maybe_unused]] static const bool s_TakesLoginLogic = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Logic, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = TarnwickDataPersistentImplement::Installed()) owner->Login(login.logic);
    });

}  // namespace rules
