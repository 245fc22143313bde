#pragma once

#include "engine/sdk/analytics.h"
#include "project/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

/// Starts the store's SDK, as far as reporters can tell, and collects what they send from then on.
class ReportedEvents {
 public:
  ReportedEvents() { InitializerForZendikSdk::Initialized = true; }

  /// Those since the last call, each as `name a=1 b="text"`. Settle first.
  std::vector<std::string> Take() { return std::exchange(m_Recorder->events, {}); }

 private:
  struct Recorder : Analytics, StoreEventLog {
    void Track(const std::string& name, const EventProperties& properties) override {
      std::string& text = events.emplace_back(name);
      for (const auto& [key, value] : properties) {
        const std::string json = ToJson({{"", value}});
        const size_t start = json.find_first_not_of(": ", json.find(':'));
        text += ' ' + key + '=' + json.substr(start, json.size() - start - 1);
      }
    }
    void LogEvent(const std::string&, const std::string&) override {}
    void Login(const std::string&) override {}
    void EnableAutoTrack() override {}
    void SetSuperProperties(const EventProperties&) override {}
    void SetUser(const std::string&, const std::string&) override {}
    void AddCommonProperties(const std::string&) override {}
    void ClearCommonProperty(const std::string&) override {}

    std::vector<std::string> events;
  };

  const std::shared_ptr<Recorder> m_StoreLog = StoreEventLog::Install<Recorder>();
  const std::shared_ptr<Recorder> m_Recorder = Analytics::Install<Recorder>();
};

}  // namespace project
