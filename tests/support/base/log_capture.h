#pragma once

#include "base/system/log.h"
#include "support/common.h"

namespace base {

/// Collects what any thread logs while it exists, and keeps it off the console unless the test has failed.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  std::vector<LogEntry> Entries() const;
  std::vector<std::string> Texts(LogLevel level) const;
  std::vector<std::string> Infos() const { return Texts(LogLevel::Info); }
  std::vector<std::string> Warnings() const { return Texts(LogLevel::Warning); }
  /// Errors and exceptions, in order.
  std::vector<std::string> Errors() const;
  /// Whether an entry of any level contains `part`.
  bool Contains(std::string_view part) const;
  void Clear();

 private:
  std::vector<std::string> TextsWithin(LogLevel least, LogLevel most) const;

  mutable std::mutex m_Mutex;
  std::vector<LogEntry> m_Entries;
  bool m_FormerEcho;
  LogListener m_Listener;
};

}  // namespace base
