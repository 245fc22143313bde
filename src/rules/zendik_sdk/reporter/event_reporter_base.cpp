/*
 * The last step of a report: the table goes to the store's event log as JSON and to analytics as
 * it is, or is dropped, not queued, while the SDK is not up.
 */
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

#include "engine/sdk/analytics.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace rules {

void EventReporterBase<>::Send(const std::string& eventName, const EventProperties& table) {
  if (!InitializerForZendikSdk::Initialized) return;
  StoreEventLog::Get()->LogEvent(eventName, ToJson(table));
  Analytics::Get()->Track(eventName, table);
}

void EventReporterBase<>::LogDuplicate(const std::string& eventName, std::string_view propName, const Error& error) {
  Log::Error("在事件[{0}]中添加上报属性[{1}]出错：{2}", eventName, propName, error.what());
}

}  // namespace rules
