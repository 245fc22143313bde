#pragma once

#include "engine/sdk/analytics.h"
#include "rules/common.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace rules {

/// Keeps what the game reports, each event as `name {"property":1}`, and apart from them, in call order, what it says
/// of the player to both services (see TakeProperties). Reports arrive on the main thread, so Settle first.
class RecordedAnalytics : public Analytics {
 public:
  /// Also lets reports through, as if the store's SDK were up.
  static std::shared_ptr<RecordedAnalytics> Start() {
    InitializerForZendikSdk::Initialized = true;
    const auto analytics = Install<RecordedAnalytics>();
    StoreEventLog::Install<PropertyLog>(analytics->m_Properties);
    return analytics;
  }

  /// Those since the last call.
  std::vector<std::string> Take() { return std::exchange(m_Events, {}); }
  /// Since the last call, to both services in call order: `login ID`, `auto track`, `super {..}`, and the event
  /// log's `user ID {..}`, `common {..}` and `clear NAME`.
  std::vector<std::string> TakeProperties() { return std::exchange(*m_Properties, {}); }

  void Login(const std::string& accountId) override { m_Properties->push_back("login " + accountId); }
  void EnableAutoTrack() override { m_Properties->push_back("auto track"); }
  void SetSuperProperties(const EventProperties& properties) override {
    m_Properties->push_back("super " + ToJson(properties));
  }
  void Track(const std::string& name, const EventProperties& properties) override {
    m_Events.push_back(name + " " + ToJson(properties));
  }

 private:
  /// Its events are the analytics' own.
  struct PropertyLog : StoreEventLog {
    explicit PropertyLog(std::shared_ptr<std::vector<std::string>> properties) : calls(std::move(properties)) {}

    void SetUser(const std::string& userId, const std::string& properties) override {
      calls->push_back("user " + userId + " " + properties);
    }
    void AddCommonProperties(const std::string& properties) override { calls->push_back("common " + properties); }
    void ClearCommonProperty(const std::string& name) override { calls->push_back("clear " + name); }
    void LogEvent(const std::string&, const std::string&) override {}

    std::shared_ptr<std::vector<std::string>> calls;
  };

  std::vector<std::string> m_Events;
  std::shared_ptr<std::vector<std::string>> m_Properties = std::make_shared<std::vector<std::string>>();
};

}  // namespace rules
