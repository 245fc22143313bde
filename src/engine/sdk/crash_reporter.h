#pragma once

#include "engine/common.h"
#include "engine/sdk/service.h"

namespace engine {

/// Collects what went wrong. The local one writes errors and exceptions as JSON lines to kLocalFile in the data folder.
class CrashReporter : public Service<CrashReporter> {
 public:
  static constexpr std::string_view kLocalFile = "errors.jsonl";
  static std::shared_ptr<CrashReporter> MakeLocal();

  /// From now on the log reaches the reporter in use. Repeating it changes nothing.
  static void RegisterLogCallback();

  /// On the thread that logs.
  virtual void OnLog(const LogEntry& entry) = 0;
};

}  // namespace engine
