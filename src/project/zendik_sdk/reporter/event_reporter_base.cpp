/*
 * Collects the properties that have a value into one table, which both receivers then share.
 */
#include "project/zendik_sdk/reporter/event_reporter_base.h"

#include "engine/sdk/analytics.h"
#include "project/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

void EventReporterBase::Send(const std::string& eventName, std::initializer_list<Property> properties) {
  if (eventName.empty()) return Log::Error("上报属性名称不应为空！");

  EventProperties table;
  for (const auto& [name, value] : properties) {
    if (!value) continue;
    try {
      // An Error here costs the event this one property; the others still go out.
      table.Add(name, *value);
    } catch (const Error& error) {
      Log::Error("在事件[{0}]中添加上报属性[{1}]出错：{2}", eventName, name, error.what());
    }
  }
  // Checked last, so bad properties are logged even before start-up.
  if (!InitializerForZendikSdk::Initialized) return;
  StoreEventLog::Get()->LogEvent(eventName, ToJson(table));
  Analytics::Get()->Track(eventName, table);
}

}  // namespace project
