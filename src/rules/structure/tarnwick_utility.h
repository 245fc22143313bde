#pragma once

#include "rules/common.h"
#include "rules/structure/records/entities.h"
#include "tarnwick/data_structure/entity.h"

namespace rules {

/// Between the logic runtime's objects and their messages ("rules/protobuf/entity.pb.h"). It hides
/// `tarnwick::TarnwickUtility`. What is made from a record takes over the record's elements, and leaves its collections
/// empty.
class TarnwickUtility {
 public:
  static Ref<Buff> NewBuff(const pb::buff& message);
  static constexpr auto BuffNewCallback = &NewBuff;
  static Ref<Buff> ToBuff(Ptr<DSBuff> record);
  static pb::buff ToBuff(Ptr<const Buff> buff);

  static Ref<FlowRunning> ToFlowRunning(Ptr<DSFlowRunning> record);
  static pb::flow_running ToFlowRunning(Ptr<const FlowRunning> flow);

  /// A property of an unknown kind is logged and dropped.
  static Ref<Entity> ToEntity(Ptr<DSEntity> record);
  /// Leaves out the properties that ToDynamicProperty refuses.
  static pb::entity ToEntity(Ptr<const Entity> entity);

  /// Under the `structure` of its DynamicPropertyTable row; nothing, and logged, when it does not fit that.
  static std::optional<pb::any_value> ToDynamicProperty(Tid propertyTid, Ptr<Object> value);
};

}  // namespace rules
