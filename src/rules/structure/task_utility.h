#pragma once

#include "orvanta/task/task.h"
#include "rules/common.h"
#include "rules/structure/records/tasks.h"

namespace rules {

/// Between tasks and their messages ("rules/protobuf/task.pb.h").
class TaskUtility {
 public:
  /// An extra of an unknown kind is dropped.
  static Ref<Task> NewTask(const pb::task& message);
  /// Takes over the record's elements, and leaves its collections empty.
  static Ref<Task> ToTask(Ptr<DSTask> record);
  /// Every extra travels as an INT64; one of another class is a CastError.
  static pb::task ToTask(Ptr<const Task> task);
};

}  // namespace rules
