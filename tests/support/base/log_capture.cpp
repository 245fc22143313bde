/*
 * Keeps log entries off the console while the object lives and gathers them in one vector. The
 * listener and the readers share that vector under one mutex, and the filters and the destructor's
 * printout work on the copy that Entries makes, so they do not hold the lock while they run.
 */
#include "support/base/log_capture.h"

#include <iostream>

namespace base {

// m_Listener is declared last, so the mutex and the vector are built before its lambda can run and
// are destroyed after it.
LogCapture::LogCapture()
    : m_FormerEcho(Log::SetEcho(false)), m_Listener([this](const LogEntry& entry) {
        const std::lock_guard lock(m_Mutex);
        m_Entries.push_back(entry);
      }) {}

LogCapture::~LogCapture() {
  // The former value goes back rather than a plain true, so a capture inside another leaves the
  // echo off.
  Log::SetEcho(m_FormerEcho);
  if (!testing::Test::HasFailure()) return;
  for (const LogEntry& entry : Entries()) std::cerr << "logged: " << entry.text << '\n';
}

std::vector<LogEntry> LogCapture::Entries() const {
  const std::lock_guard lock(m_Mutex);
  return m_Entries;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const { return TextsWithin(level, level); }

std::vector<std::string> LogCapture::Errors() const { return TextsWithin(LogLevel::Error, LogLevel::Exception); }

bool LogCapture::Contains(std::string_view part) const {
  return std::ranges::any_of(Entries(), [&](const LogEntry& entry) { return entry.text.find(part) != part.npos; });
}

void LogCapture::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Entries.clear();
}

std::vector<std::string> LogCapture::TextsWithin(LogLevel least, LogLevel most) const {
  std::vector<std::string> texts;
  for (const LogEntry& entry : Entries()) {
    if (entry.level >= least && entry.level <= most) texts.push_back(entry.text);
  }
  return texts;
}

}  // namespace base
