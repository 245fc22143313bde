/*
 * Writes log entries of level Error and above to a local journal as JSON lines, and connects the
 * log to the reporter in use.
 */
#include "engine/sdk/crash_reporter.h"

#include "base/system/clock.h"
#include "engine/sdk/event_properties.h"
#include "engine/sdk/journal.h"

namespace engine {
namespace {

class LocalCrashReporter : public CrashReporter {
  void OnLog(const LogEntry& entry) override {
    if (entry.level < LogLevel::Error) return;
    const std::string level = entry.level == LogLevel::Error ? "error" : "exception";
    AppendToJournal(kLocalFile, ToJson({{"time", Clock::WallMilliseconds()}, {"level", level}, {"text", entry.text}}));
  }
};

}  // namespace

std::shared_ptr<CrashReporter> CrashReporter::MakeLocal() { return std::make_shared<LocalCrashReporter>(); }

void CrashReporter::RegisterLogCallback() {
  // Being static, the listener is made once, on the first call, and stays until exit. Get is asked
  // at each entry, so a reporter installed later is reached too.
  static const LogListener listener([](const LogEntry& entry) { Get()->OnLog(entry); });
}

}  // namespace engine
