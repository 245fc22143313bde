// The base of the controls that work their outputs out again on each change that they are told of.
#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"

namespace project {

/// Calculates again whenever a value that it watches changes, or an item joins or leaves a list that it watches. A
/// leaf says in Initialize what it watches, and in Calc what it works out.
class RecalculatingControl : public DataControl {
 protected:
  virtual void Calc() = 0;

  void OnValueChange() override { Calc(); }
  void OnItemAdd() override { Calc(); }
  void OnItemDeleted() override { Calc(); }
};

}  // namespace project
