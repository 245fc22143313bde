#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "base/text/format.h"

namespace base {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level;
  std::string text;
};

/// The process's log: standard error, and whoever listens. For any thread. Patterns are those of Format, but a text
/// without arguments is logged as it stands.
class Log {
 public:
  template <class... Args>
  static void Info(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Info, pattern, {FormatArg(args)...});
  }
  template <class... Args>
  static void Warning(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Warning, pattern, {FormatArg(args)...});
  }
  template <class... Args>
  static void Error(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Error, pattern, {FormatArg(args)...});
  }
  static void Exception(const std::exception& exception);
  /// Logs the exception being handled, whatever its type.
  static void CurrentException();
  static void Write(LogLevel level, std::string_view pattern, std::initializer_list<FormatArg> args = {});

  /// Whether entries go to standard error; returns the former setting.
  static bool SetEcho(bool echo);
};

/// Hears every entry while it exists, on the thread that logs it, one entry at a time. What a handler itself logs
/// reaches no listener.
class LogListener {
 public:
  explicit LogListener(std::function<void(const LogEntry&)> handler);
  LogListener(const LogListener&) = delete;
  LogListener& operator=(const LogListener&) = delete;
  /// Waits for a handler that is running on another thread. Not to be called from a handler.
  ~LogListener();

 private:
  friend class Log;
  std::function<void(const LogEntry&)> m_Handler;
};

/// Runs `action`. If it throws, logs the exception and returns false.
template <class Action>
bool Guarded(Action&& action) {
  try {
    action();
    return true;
  } catch (...) {
    Log::CurrentException();
    return false;
  }
}

}  // namespace base
