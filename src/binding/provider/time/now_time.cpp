#include "binding/provider/time/now_time.h"

#include "orvanta/time/time.h"

namespace binding {

DESCRIBE(DPNowTime, "Tarnwick.DataProvider");
DESCRIBE_ENUM(TimeType, "Tarnwick.DataProvider.DPNowTime", Local, Server);
DESCRIBE_ENUM(FlushType, "Tarnwick.DataProvider.DPNowTime", None, Frame, Second);

int64_t ReadClock(TimeType timeType) {
  if (timeType == TimeType::Local) return Time::LocalNowMillisecond();
  if (timeType == TimeType::Server) return Time::NowMillisecond();
  throw Error(Format("timeType {0} is out of range", timeType));
}

uint32_t FlushInterval(FlushType flushType) {
  // Half of what each is meant to show, so that no step is skipped.
  if (flushType == FlushType::Frame) return 25;
  if (flushType == FlushType::Second) return 500;
  throw Error(Format("flushType {0} is out of range", flushType));
}

}  // namespace binding
