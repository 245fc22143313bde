/*
 * Converts tasks between runtime objects, records and messages. A message is read by way of a
 * DSTask, recycled once ToTask has moved its start values and unwrapped its extras; writing fills
 * the message straight from the task.
 */
#include "rules/structure/task_utility.h"

#include "rules/protobuf/task.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/through_record.h"
#include "rules/table/structure.schema.h"

namespace rules {

Ref<Task> TaskUtility::NewTask(const pb::task& message) { return ThroughRecord<DSTask>(message, &ToTask); }

Ref<Task> TaskUtility::ToTask(Ptr<DSTask> record) {
  const DSTaskData& data = record->Members();
  const Ref<Task> task = Task::New(data.Tid->Value(), static_cast<TaskState>(data.State->Value()));
  MoveElements(*data.StartValue, *task->StartValueMap());
  for (const auto& [id, value] : UnwrapAll(*data.Extra)) {
    // Two ids may narrow to one, and an element takes no value of another class.
    const auto extraId = static_cast<int32_t>(id);
    // Ids 1 and 4294967297 both narrow to 1. The null removes what the first one stored, so the
    // second is taken whatever its class.
    task->SetExtra(extraId, nullptr);
    task->SetExtra(extraId, value);
  }
  return task;
}

pb::task TaskUtility::ToTask(Ptr<const Task> task) {
  pb::task message;
  message.set_tid(task->Tid());
  message.set_state(static_cast<int64_t>(task->GetState()));
  for (const auto& [counterTid, value] : task->StartValueMap()) {
    (*message.mutable_start_value())[counterTid] = value->Value();
  }
  for (const auto& [extraId, value] : task->ExtraMap()) {
    (*message.mutable_extra())[extraId] = ProtobufUtility::Encode(DataStructureCode::INT64, value);
  }
  return message;
}

}  // namespace rules
