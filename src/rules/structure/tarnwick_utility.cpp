/*
 * Converts buffs, running flows and entities between runtime objects, records and protobuf
 * messages. Reading an entity from its record moves most collections over whole, but turns each
 * flow's record into a FlowRunning of its own. Writing goes straight from the object to the
 * message, with ToEntity calling the other overloads for the flows and buffs inside it.
 */
#include "rules/structure/tarnwick_utility.h"

#include "rules/logic/tables.schema.h"
#include "rules/protobuf/entity.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/structure.schema.h"

namespace rules {
namespace {

/// A FlowRunning and its record have the same members in the same order, under partly different names.
std::vector<Ref<Object>> FlowMembers(const Object& flow) {
  std::vector<Ref<Object>> members;
  for (const auto& [name, member] : flow.GetFields()) members.push_back(member.Get<Ref<Object>>());
  return members;
}

}  // namespace

Ref<Buff> TarnwickUtility::NewBuff(const pb::buff& message) {
  return Buff::New(message.tid(), message.start(), message.life());
}

// Goes through a message, so the new buff shares nothing with the record, which keeps its members
// as they were.
Ref<Buff> TarnwickUtility::ToBuff(Ptr<DSBuff> record) { return NewBuff(record->ToProtobuf()); }

pb::buff TarnwickUtility::ToBuff(Ptr<const Buff> buff) {
  pb::buff message;
  message.set_tid(buff->Tid()->Value());
  message.set_start(buff->StartTime()->Value());
  message.set_life(buff->Life()->Value());
  return message;
}

Ref<FlowRunning> TarnwickUtility::ToFlowRunning(Ptr<DSFlowRunning> record) {
  const Ref<FlowRunning> flow = FlowRunning::New();
  // Source and target are paired by position alone. A field added, removed or moved in one of the
  // two classes needs the same change in the other, or values land in the wrong member.
  const std::vector<Ref<Object>> targets = FlowMembers(*flow);
  for (int index = 0; const Ref<Object>& source : FlowMembers(*record)) {
    At(targets, index++)->Assign(source);
    // Done after the assignment, which needs the elements still in place. Afterwards the flow has
    // them, and recycling the record spares them.
    if (const auto collection = As<ICollection>(source)) collection->Clear();
  }
  return flow;
}

pb::flow_running TarnwickUtility::ToFlowRunning(Ptr<const FlowRunning> flow) {
  pb::flow_running message;
  // The flow's own members are written as if they were the record's, so their order has to match
  // the fields of the message too.
  WriteMembers(FlowMembers(*flow), message);
  return message;
}

Ref<Entity> TarnwickUtility::ToEntity(Ptr<DSEntity> record) {
  const DSEntityData& data = record->Members();
  const Ref<Entity> entity =
      Entity::New(data.Uid->Value(), data.Tid->Value(), data.Index->Value(), data.Parent->Value());
  MoveElements(*data.Children, *entity->Children());
  entity->Owner()->SetValue(data.Owner->Value());
  MoveElements(*data.Entities, *entity->Entities());
  entity->DynamicPropertyMap()->SetValue(UnwrapAll(*data.DynamicProperty, [](Tid propertyTid, int64_t structureId) {
    Log::Error("动态属性[{0}]数据类型[{1}]未被支持！", propertyTid, structureId);
  }));
  for (const auto& [flowTid, flow] : data.FlowRunning) {
    entity->FlowRunningMap()->SetItem(flowTid, ToFlowRunning(flow));
    // The contents have moved to the new flow, so the emptied record can go. The map is cleared
    // after the loop so that recycling the entity's record does not reach these records a second
    // time.
    flow->Recycle();
  }
  data.FlowRunning->Clear();
  MoveElements(*data.Buff, *entity->BuffList());
  return entity;
}

pb::entity TarnwickUtility::ToEntity(Ptr<const Entity> entity) {
  pb::entity message;
  message.set_uid(entity->Uid());
  message.set_tid(entity->Tid());
  message.set_index(entity->Index());
  message.set_parent(entity->Parent());
  for (const Ref<Int64>& uid : entity->Children()) message.add_children(ValueOf(uid));
  message.set_owner(entity->Owner()->Value());
  for (const Ref<Int64>& uid : entity->Entities()) message.add_entities(ValueOf(uid));
  for (const auto& [propertyTid, value] : entity->DynamicPropertyMap()) {
    if (auto property = ToDynamicProperty(propertyTid, value)) {
      (*message.mutable_dynamic_property())[propertyTid] = std::move(*property);
    }
  }
  for (const auto& [flowTid, flow] : entity->FlowRunningMap()) {
    (*message.mutable_flow_running())[flowTid] = ToFlowRunning(flow);
  }
  for (const Ref<Buff>& buff : entity->BuffList()) *message.add_buff() = ToBuff(buff);
  return message;
}

std::optional<pb::any_value> TarnwickUtility::ToDynamicProperty(Tid propertyTid, Ptr<Object> value) {
  // The log names the row's structure, also when a value of any type travels under its own.
  int64_t structureId = 0;
  try {
    structureId = logic::DynamicPropertyTable::Get(propertyTid)->structure;
    // A DS_ANY_VALUE row leaves the choice of code to the value's class, so an Int64 and a String
    // can both stand under it. Another row imposes its own code: an Int64 under a DOUBLE row fails
    // its cast and ends in the handler below.
    const int64_t code = structureId == DataStructureCode::DS_ANY_VALUE ? ProtobufUtility::ToCode(value) : structureId;
    return ProtobufUtility::Encode(code, value);
  } catch (const Error& error) {
    Log::Error("动态属性[{0}]数据类型[{1}][{2}]配置错误！[{3}]", propertyTid, structureId,
               value ? value->GetTypeInfo().FullName() : "", error.what());
    return std::nullopt;
  }
}

}  // namespace rules
