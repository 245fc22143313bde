// The two services that are told what the player does. Any thread; neither answers, and neither throws.
#pragma once

#include "engine/common.h"
#include "engine/sdk/event_properties.h"
#include "engine/sdk/service.h"

namespace engine {

/// The local one writes JSON lines to kLocalFile in the data folder.
class Analytics : public Service<Analytics> {
 public:
  static constexpr std::string_view kLocalFile = "analytics.jsonl";
  static std::shared_ptr<Analytics> MakeLocal();

  /// Later events belong to this account.
  virtual void Login(const std::string& accountId) = 0;
  /// Lets the service report the application's start by itself.
  virtual void EnableAutoTrack() = 0;
  /// Merged into those set before. They go with every later event, whose own properties win.
  virtual void SetSuperProperties(const EventProperties& properties) = 0;
  /// The properties are copied before it returns.
  virtual void Track(const std::string& name, const EventProperties& properties) = 0;
};

/// The store's event log. Properties are the text of one JSON object. The local one writes JSON lines to kLocalFile in
/// the data folder.
class StoreEventLog : public Service<StoreEventLog> {
 public:
  static constexpr std::string_view kLocalFile = "store_events.jsonl";
  static std::shared_ptr<StoreEventLog> MakeLocal();

  virtual void SetUser(const std::string& userId, const std::string& properties) = 0;
  /// They go with every later event, whose own properties win.
  virtual void AddCommonProperties(const std::string& properties) = 0;
  virtual void ClearCommonProperty(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& properties) = 0;
};

}  // namespace engine
