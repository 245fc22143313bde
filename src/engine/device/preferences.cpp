/*
 * Keeps the preferences in memory behind a lock and writes them to their file as a whole. The
 * first use reads the file, and a change only marks the map. A save copies the map under the lock
 * and writes the copy outside it, on a background thread for Save and on the caller's for Flush,
 * SaveNow and Close. After a Close, the next use opens the file again.
 */
#include "engine/device/preferences.h"

#include <condition_variable>
#include <thread>

#include "engine/device/device.h"

namespace engine {
namespace {

using Preference = Preferences::Value;
using PreferenceMap = Preferences::Values;

constinit Preferences::FileFormat s_FileFormat;

std::string PrintPreferences(const PreferenceMap& values) { return s_FileFormat.write(values); }

class PreferenceStore {
 public:
  // The writer is joined before the last Flush, so a request that it had not yet taken up is still
  // written, here on the destroying thread.
  ~PreferenceStore() {
    {
      const std::scoped_lock lock(m_Mutex);
      // Set under the lock, so that the writer cannot test it, miss the notify and then sleep on.
      m_Ending = true;
    }
    m_Wake.notify_one();
    if (m_Writer.joinable()) m_Writer.join();
    Flush();
  }

  std::optional<Preference> Get(std::string_view key) {
    const std::scoped_lock lock(m_Mutex);
    // Values() has to come before the use of m_Values below, as it may open the file and refill
    // the map.
    const auto found = Values().find(key);
    return found == m_Values.end() ? std::nullopt : std::optional(found->second);
  }

  /// `edit` returns whether it changed anything.
  template <class Edit>
  void Change(Edit edit) {
    const std::scoped_lock lock(m_Mutex);
    if (edit(Values())) m_Changed = true;
  }

  void RequestSave() {
    const std::scoped_lock lock(m_Mutex);
    // A second request while one is pending adds nothing: the writer copies the map only when it
    // gets to it, and so takes the later changes along.
    if (!m_Changed || m_SaveRequested) return;
    m_SaveRequested = true;
    if (!m_Writer.joinable()) m_Writer = std::thread(&PreferenceStore::WriteOnRequest, this);
    m_Wake.notify_one();
  }

  void Flush(bool close = false) {
    Guarded([&] {
      if (std::optional<FileError> failure = Write(close)) throw *failure;
    });
  }

  /// What it could not write; it is kept changed, for the next save to try again.
  std::optional<FileError> Write(bool close = false) {
    const std::scoped_lock writing(m_FileMutex);
    std::unique_lock lock(m_Mutex);
    const Path file = m_File;
    const std::optional<PreferenceMap> values = m_Changed ? std::optional(m_Values) : std::nullopt;
    // Cleared under the same lock as the copy is taken, so a change made during the write marks
    // the map again and is not lost.
    m_Changed = m_SaveRequested = false;
    if (close) m_Open = false;
    lock.unlock();

    if (!values || file.empty()) return std::nullopt;
    std::optional<FileError> failure;
    try {
      WriteFile(file, PrintPreferences(*values), /*secret=*/true);
      return std::nullopt;
    } catch (const FileError& error) {
      failure = error;
    } catch (const Error& error) {
      failure.emplace(Format("Cannot write {0}: {1}", file, error.what()));
    }
    lock.lock();
    // A store that is still closed is not marked, as its next use replaces the values with those
    // of the file.
    m_Changed = m_Open;  // the next save tries again
    return failure;
  }

 private:
  /// Keeps a save in every frame from becoming a write in every frame.
  static constexpr std::chrono::milliseconds kPauseAfterWrite{200};

  PreferenceMap& Values() {
    // The flag is set before Open runs, so a file that cannot be read is tried once and not at
    // every call. Call with m_Mutex held.
    if (!std::exchange(m_Open, true)) Open();
    return m_Values;
  }

  void Open() {
    m_File = Device::DataFolder() / "preferences.json";
    m_Values.clear();
    if (!s_FileFormat.read || !s_FileFormat.write) {
      Log::Error("The preferences have no file format yet, so {0} is neither read nor written", m_File);
      // An empty path keeps the store in memory only: Write returns before it touches a file.
      m_File.clear();
      return;
    }
    try {
      // A missing file reads as an empty object, so a first run is no error.
      m_Values = s_FileFormat.read(ReadFileIfExists(m_File).value_or("{}"));
    } catch (const Error& error) {
      SetAside(error.what());
    }
  }

  void SetAside(std::string_view reason) {
    Path aside;
    int number = 0;
    do {
      // With .corrupt-1 and .corrupt-2 there, the loop ends at .corrupt-3, and the earlier ones
      // are kept.
      aside = Format("{0}.corrupt-{1}", m_File, ++number);
    } while (FileExists(aside));

    std::error_code failure;
    std::filesystem::rename(m_File, aside, failure);
    if (!failure) return Log::Error("The preferences cannot be read, and were set aside as {0}: {1}", aside, reason);
    Log::Error("The preferences in {0} cannot be read, so no changes will be saved: {1}", m_File, reason);
    // The unreadable file stays in place, and without a path no later save overwrites it.
    m_File.clear();
  }

  void WriteOnRequest() {
    std::unique_lock lock(m_Mutex);
    while (true) {
      m_Wake.wait(lock, [this] { return m_SaveRequested || m_Ending; });
      if (m_Ending) return;
      // Flush takes m_FileMutex and then m_Mutex, so calling it with the lock held would deadlock.
      lock.unlock();
      Flush();
      lock.lock();
      // Requests made during the pause end up in one write after it; only the end of the store
      // cuts it short.
      m_Wake.wait_for(lock, kPauseAfterWrite, [this] { return m_Ending; });
    }
  }

  /// Held from taking a copy until it is written, so that an older copy never lands on a newer one. Lock it first.
  std::mutex m_FileMutex;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::thread m_Writer;
  Path m_File;
  PreferenceMap m_Values;
  bool m_Open = false;
  bool m_Changed = false;
  bool m_SaveRequested = false;
  bool m_Ending = false;
};

PreferenceStore& TheStore() {
  static PreferenceStore store;
  return store;
}

template <class T>
T GetPreference(std::string_view key, T fallback) {
  const std::optional<Preference> value = TheStore().Get(key);
  return value && std::holds_alternative<T>(*value) ? std::get<T>(*value) : fallback;
}

void SetPreference(std::string_view key, const Preference& value) {
  TheStore().Change([&](PreferenceMap& values) {
    const auto [entry, added] = values.try_emplace(std::string(key), value);
    // An entry that was there is left alone by try_emplace, so the exchange stores the value and
    // compares the old one: 5 set over 5 is no change and causes no write.
    return added || std::exchange(entry->second, value) != value;
  });
}

}  // namespace

bool Preferences::Has(std::string_view key) { return TheStore().Get(key).has_value(); }

int32_t Preferences::GetInt(std::string_view key, int32_t fallback) { return GetPreference(key, fallback); }

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  return GetPreference(key, std::string(fallback));
}

void Preferences::SetInt(std::string_view key, int32_t value) { SetPreference(key, value); }

void Preferences::SetString(std::string_view key, std::string_view value) { SetPreference(key, std::string(value)); }

void Preferences::Delete(std::string_view key) {
  TheStore().Change([&](PreferenceMap& values) { return values.erase(std::string(key)) > 0; });
}

void Preferences::DeleteAll() {
  TheStore().Change([](PreferenceMap& values) { return !std::exchange(values, {}).empty(); });
}

void Preferences::Save() { TheStore().RequestSave(); }

void Preferences::Flush() { TheStore().Flush(); }

void Preferences::SaveNow() {
  if (std::optional<FileError> failure = TheStore().Write()) throw *failure;
}

void Preferences::SetFileFormat(FileFormat format) { s_FileFormat = format; }

void Preferences::Close() { TheStore().Flush(/*close=*/true); }

}  // namespace engine
