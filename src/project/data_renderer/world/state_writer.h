#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"

namespace project {

/// Writes its one relied value somewhere each time it changes, and again each time it is fired. A leaf says only where,
/// in Execute.
template <class T>
class StateWriter : public DataRenderer, public ISourceDataType {
 public:
  Input<T> dataProvider;

  Types SourceType() const override { return TypesOf<T>(); }

 protected:
  void Initialize() override { Watch(dataProvider); }
  void OnValueChange() override { Execute(); }
  /// The value of a flag; a missing one reads as false.
  bool Flag() const { return dataProvider.Or(false); }
};

}  // namespace project
