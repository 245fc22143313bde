/*
 * Writes analytics and store events to local journals, one JSON object a line. Both services turn
 * their properties into JSON, from typed values or from text, and hand them to an EventRecorder of
 * their own. The recorder holds the user and the shared properties under a mutex, adds them to
 * each event and appends the line.
 */
#include "engine/sdk/analytics.h"

#include <nlohmann/json.hpp>

#include "base/system/clock.h"
#include "engine/sdk/journal.h"

namespace engine {
namespace {

using EventJson = nlohmann::ordered_json;

// Indent -1 keeps the object on one line, and line breaks inside strings are escaped. Invalid
// UTF-8 is replaced, where the default handler would throw.
std::string OneLine(const EventJson& json) { return json.dump(-1, ' ', false, EventJson::error_handler_t::replace); }

EventJson ObjectOf(const EventProperties& properties) {
  EventJson object = EventJson::object();
  for (const auto& [name, value] : properties) std::visit([&](const auto& held) { object[name] = held; }, value);
  return object;
}

EventJson ObjectOf(const std::string& text) {
  // Without exceptions, bad text gives a discarded value, which is not an object either. So broken
  // JSON and JSON of another kind, such as a list, both end in the error below, and the event goes
  // out without these properties.
  EventJson object = EventJson::parse(text, nullptr, /*allow_exceptions=*/false);
  if (object.is_object()) return object;
  Log::Error("Event properties are not a JSON object: {0}", text);
  return EventJson::object();
}

/// What the two local services have in common: a user, and properties that go with every event.
class EventRecorder {
 public:
  explicit EventRecorder(std::string_view fileName) : m_FileName(fileName) {}

  void SetUser(const std::string& user) {
    std::scoped_lock lock(m_Mutex);
    m_User = user;
  }

  void Share(const EventJson& properties) {
    std::scoped_lock lock(m_Mutex);
    // Equal names are overwritten and the others stay.
    m_Shared.update(properties);
  }

  void Unshare(const std::string& name) {
    std::scoped_lock lock(m_Mutex);
    m_Shared.erase(name);
  }

  void Record(const std::string& name, const EventJson& properties) {
    std::scoped_lock lock(m_Mutex);
    EventJson line = {{"time", Clock::WallMilliseconds()}, {"user", m_User}, {"event", name}, {"properties", m_Shared}};
    // Merged after the shared ones, so the event's own values win: shared level 3 and own level 4
    // are written as level 4. m_Shared itself is not changed, since the line holds a copy.
    line["properties"].update(properties);
    if (!AppendToJournal(m_FileName, OneLine(line))) Log::Warning("Cannot write {0}", m_FileName);
  }

 private:
  const std::string_view m_FileName;
  std::mutex m_Mutex;
  std::string m_User;
  EventJson m_Shared = EventJson::object();
};

class LocalAnalytics : public Analytics {
  void Login(const std::string& accountId) override { m_Recorder.SetUser(accountId); }
  void EnableAutoTrack() override {
    // The exchange lets only the first call through, even when two threads call at once, so the
    // start is recorded once.
    if (!m_AutoTracking.exchange(true)) Track("app_start", {});
  }
  void SetSuperProperties(const EventProperties& properties) override { m_Recorder.Share(ObjectOf(properties)); }
  void Track(const std::string& name, const EventProperties& properties) override {
    m_Recorder.Record(name, ObjectOf(properties));
  }

  EventRecorder m_Recorder{kLocalFile};
  std::atomic<bool> m_AutoTracking = false;
};

class LocalStoreEventLog : public StoreEventLog {
  void SetUser(const std::string& userId, const std::string& properties) override {
    // Set before the event is logged, so that "set_user" already carries the new user.
    m_Recorder.SetUser(userId);
    LogEvent("set_user", properties);
  }
  void AddCommonProperties(const std::string& properties) override { m_Recorder.Share(ObjectOf(properties)); }
  void ClearCommonProperty(const std::string& name) override { m_Recorder.Unshare(name); }
  void LogEvent(const std::string& name, const std::string& properties) override {
    m_Recorder.Record(name, ObjectOf(properties));
  }

  EventRecorder m_Recorder{kLocalFile};
};

}  // namespace

std::string ToJson(const EventProperties& properties) { return OneLine(ObjectOf(properties)); }

std::shared_ptr<Analytics> Analytics::MakeLocal() { return std::make_shared<LocalAnalytics>(); }

std::shared_ptr<StoreEventLog> StoreEventLog::MakeLocal() { return std::make_shared<LocalStoreEventLog>(); }

}  // namespace engine
