// Where the player came to the soda screens from, for the soda event.
#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace project {

/// How the player came to the soda screens, until the next firing of any of these; the soda event reports it.
class DRSodaEnterWay : public DataRenderer {
  REFLECTED(DRSodaEnterWay);

  SodaEventReporter::Way way = SodaEventReporter::Way::Main;

  void Execute() override { SodaEventReporter::EnterWay = way; }
};
DESCRIBE(DRSodaEnterWay, "Project.Tarnwick.DataRenderer").Field(FIELD(way));

}  // namespace project
