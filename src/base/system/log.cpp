/*
 * Formats an entry, prints it to standard error while the echo is on, then hands it to the
 * registered listeners in turn under one mutex. Listeners add and remove themselves under that
 * same mutex. A thread-local flag marks a thread that is inside the listener loop, so that nested
 * logging does not lock again.
 */
#include "base/system/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace base {
namespace {

struct LogState {
  LogState() { console.set_pattern("%T.%e %^%-7l%$ %v"); }

  spdlog::logger console{"", std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  std::atomic<bool> echo = true;
  std::mutex mutex;
  std::vector<LogListener*> listeners;
};

/// Never destroyed: destructors of statics may log.
LogState& TheLog() {
  static auto* state = new LogState;
  return *state;
}

thread_local bool t_InLogHandler = false;

spdlog::level::level_enum ConsoleLevel(LogLevel level) {
  if (level == LogLevel::Info) return spdlog::level::info;
  return level == LogLevel::Warning ? spdlog::level::warn : spdlog::level::err;
}

}  // namespace

void Log::Exception(const std::exception& exception) { Write(LogLevel::Exception, exception.what()); }

void Log::CurrentException() {
  try {
    // Rethrowing lets the clauses below sort the exception by type. It needs an exception in
    // flight: without one, `throw;` terminates the process.
    throw;
  } catch (const std::exception& exception) {
    Exception(exception);
  } catch (...) {
    Write(LogLevel::Exception, "An exception of an unknown type");
  }
}

ON_LOAD(LogWhatHandlersThrow) { SetThrownReporter(&Log::CurrentException); }

void Log::Write(LogLevel level, std::string_view pattern, std::initializer_list<FormatArg> args) {
  const LogEntry entry{level, args.size() == 0 ? std::string(pattern) : FormatList(pattern, args)};
  LogState& log = TheLog();
  if (log.echo) log.console.log(ConsoleLevel(level), spdlog::string_view_t(entry.text));
  // An entry logged by a handler ends here, after the console: this thread already holds the
  // mutex, which is not recursive.
  if (t_InLogHandler) return;

  const std::lock_guard lock(log.mutex);
  t_InLogHandler = true;
  // What a handler throws comes back through Write as a nested entry, and the listeners after it
  // still get theirs.
  for (LogListener* listener : log.listeners) Guarded([&] { listener->m_Handler(entry); });
  t_InLogHandler = false;
}

bool Log::SetEcho(bool echo) { return TheLog().echo.exchange(echo); }

LogListener::LogListener(std::function<void(const LogEntry&)> handler) : m_Handler(std::move(handler)) {
  const std::lock_guard lock(TheLog().mutex);
  TheLog().listeners.push_back(this);
}

LogListener::~LogListener() {
  const std::lock_guard lock(TheLog().mutex);
  std::erase(TheLog().listeners, this);
}

}  // namespace base
