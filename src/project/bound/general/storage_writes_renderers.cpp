// One-step renderers that a screen fires to write a value somewhere else.
#include "binding/base/data_consumer.h"
#include "binding/control/store.h"
#include "project/common.h"

namespace project {

/// Listeners see the flag turn true on every firing, also when it was true. The storage may be of any kind that holds
/// a Boolean.
class DRStoreState : public DataRenderer {
  REFLECTED(DRStoreState);

  Weak<DPStorage> targetDataProvider;

  void Execute() override { Pulse(targetDataProvider.Get()); }
};
DESCRIBE(DRStoreState, "Project.Tarnwick.DataRenderer").Relied(FIELD(targetDataProvider));

/// The storage copies the value into its own object.
class DRStoreValue : public DataRenderer {
  REFLECTED(DRStoreValue);

  Input<> sourceDataProvider;
  Weak<DPStorage> targetDataProvider;

  void Execute() override { targetDataProvider->SetValue(sourceDataProvider.Value()); }
};
DESCRIBE(DRStoreValue, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(sourceDataProvider))
    .Relied(FIELD(targetDataProvider));

}  // namespace project
