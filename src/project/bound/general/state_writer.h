// The base of the renderers that write one relied value somewhere whenever it changes.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"

namespace project {

/// Writes its one relied value somewhere each time it changes, and again each time it is fired. A leaf says only where,
/// in Execute.
template <class T>
class StateWriter : public SourceRenderer<T> {
 public:
  binding::Input<T> dataProvider;

 protected:
  void Initialize() override { this->Watch(dataProvider); }
  void OnValueChange() override { this->Execute(); }
  /// The value of a flag; a missing one reads as false.
  bool Flag() const { return dataProvider.Or(false); }
};

}  // namespace project
