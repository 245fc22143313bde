#pragma once

#include "engine/sdk/analytics.h"
#include "project/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

/// Keeps what the game reports, each event as `name {"property":1}`. Reports arrive on the main thread, so Settle
/// first.
class RecordedAnalytics : public Analytics {
 public:
  /// Also lets reports through, as if the store's SDK were up.
  static std::shared_ptr<RecordedAnalytics> Start() {
    InitializerForZendikSdk::Initialized = true;
    StoreEventLog::Install<NoEventLog>();
    return Install<RecordedAnalytics>();
  }

  /// Those since the last call.
  std::vector<std::string> Take() { return std::exchange(m_Events, {}); }

  void Login(const std::string&) override {}
  void EnableAutoTrack() override {}
  void SetSuperProperties(const EventProperties&) override {}
  void Track(const std::string& name, const EventProperties& properties) override {
    m_Events.push_back(name + " " + ToJson(properties));
  }

 private:
  struct NoEventLog : StoreEventLog {
    void SetUser(const std::string&, const std::string&) override {}
    void AddCommonProperties(const std::string&) override {}
    void ClearCommonProperty(const std::string&) override {}
    void LogEvent(const std::string&, const std::string&) override {}
  };

  std::vector<std::string> m_Events;
};

}  // namespace project
