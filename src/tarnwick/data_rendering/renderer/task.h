#pragma once

#include "orvanta/task/task.h"
#include "tarnwick/data_rendering/base/data_consumer.h"
#include "tarnwick/data_rendering/renderer/renderer.h"

namespace tarnwick {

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

}  // namespace tarnwick
