// The writes that controls make. Combine them with an occasion from base/reactions.h.
#pragma once

#include "binding/base/reactions.h"
#include "binding/common.h"
#include "binding/provider/storage/storage.h"

namespace binding {

/// Writes false and then true, so that listeners see the flag turn true whatever it was. None is ignored.
void Pulse(Ptr<DPStorage> flag);

/// Pulses a flag.
class StoreState : public Reaction<DataControl> {
  REFLECTED(StoreState);

 protected:
  void React() override { Pulse(targetDataProvider); }

  Weak<DPStorageForBool> targetDataProvider;
};

/// Copies a value.
class StoreValue : public Reaction<DataControl> {
  REFLECTED(StoreValue);

 protected:
  void React() override { targetDataProvider->SetValue(sourceDataProvider.Value()); }

  Input<> sourceDataProvider;
  Weak<DPStorage> targetDataProvider;
};

}  // namespace binding
