#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "binding/renderer/renderer.h"
#include "orvanta/task/task.h"

namespace binding {

/// Acts on one task, which is given as itself or by its tid; a tid means the first instance. It does nothing without
/// such a task.
class TaskRenderer : public SourceRenderer<Task, Int64> {
  REFLECTED(TaskRenderer);

 public:
  Input<> dataProvider;

 protected:
  virtual void ActOn(Tid taskTid, Uid taskUid) = 0;

 private:
  void Execute() final;
};

}  // namespace binding
