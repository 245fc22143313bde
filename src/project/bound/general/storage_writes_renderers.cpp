// One-step renderers that a screen fires to write a value somewhere else.
#include "binding/base/data_consumer.h"
#include "binding/control/store.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace project {

/// Listeners see the flag turn true on every firing, also when it was true.
class DRStoreState : public DataRenderer {
  REFLECTED(DRStoreState);

  Weak<DPStorageForBool> targetDataProvider;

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

/// How the player came to the soda screens, until the next firing of any of these; the soda event reports it.
class DRSodaEnterWay : public DataRenderer {
  REFLECTED(DRSodaEnterWay);

  SodaEventReporter::Way way = SodaEventReporter::Way::Main;

  void Execute() override { SodaEventReporter::EnterWay = way; }
};
DESCRIBE(DRSodaEnterWay, "Project.Tarnwick.DataRenderer").Field(FIELD(way));

}  // namespace project
