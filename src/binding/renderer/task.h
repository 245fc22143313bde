#pragma once

#include "binding/base/data_consumer.h"
#include "orvanta/task/task.h"

namespace tarnwick {

/// Acts on one task, which is given as itself or by its tid; a tid means the first instance. It does nothing without
/// such a task.
class TaskRenderer : public DataRenderer, public ISourceDataType {
  REFLECTED(TaskRenderer);

 public:
  Input<> dataProvider;

  Types SourceType() const override { return TypesOf<Task, Int64>(); }

 protected:
  virtual void ActOn(Tid taskTid, Uid taskUid) = 0;

 private:
  void Execute() final;
};

}  // namespace tarnwick
