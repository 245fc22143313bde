// The execute counts and start times of the buildings' work, kept on the device: read once, and stored on the main
// thread by each change before it returns.
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/entities/entity_automation_store.h"

#include <nlohmann/json.hpp>

#include "engine/device/preferences.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_task_manager.h"

namespace project {
namespace {

using automation_store::Counts;
using automation_store::S;
using automation_store::StartTimes;

constexpr ProfilerTag kPlusTag = "EntityAutomationState.PlusExecuteCount";
constexpr ProfilerTag kClearTag = "EntityAutomationState.ClearExecuteCount";
constexpr ProfilerTag kSetStartTag = "EntityAutomationState.SetStartTime";
constexpr ProfilerTag kDelStartTag = "EntityAutomationState.DelStartTime";

// Runs the action in place when already on the main thread or when there is no thread manager;
// otherwise hands it over. Callers must have released their mutex, as the action takes it again to
// save.
void OnMainThread(auto action, ProfilerTag tag) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads || threads->IsMainThread()) return action();
  threads->DoInMainThread(nullptr, std::move(action), tag);
}

/// Member names are the decimal strings of the ids.
template <class T>
std::optional<OrderedMap<int64_t, T>> ParseMap(const nlohmann::json& json, auto read) {
  // Anything but an object gives nullopt, while an empty object gives an empty map.
  if (!json.is_object()) return std::nullopt;
  OrderedMap<int64_t, T> map;
  // The JSON object yields its names in text order, "10" before "9"; sorting by number fills the
  // map in id order.
  std::vector<std::pair<int64_t, T>> sorted;
  // A name that does not start with a number makes stoll throw, which the callers catch.
  for (const auto& [name, value] : json.items()) sorted.emplace_back(std::stoll(name), read(value));
  std::ranges::stable_sort(sorted, {}, &std::pair<int64_t, T>::first);
  for (auto& [key, value] : sorted) map.Set(key, std::move(value));
  return map;
}

std::optional<Counts> ParseCounts(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    return ParseMap<OrderedMap<Tid, int32_t>>(nlohmann::json::parse(text), [](const nlohmann::json& inner) {
      auto works = ParseMap<int32_t>(inner, [](const nlohmann::json& count) { return count.get<int32_t>(); });
      // Thrown rather than skipped, so one malformed building discards the whole text through the
      // catch below.
      if (!works) throw std::invalid_argument("not an object");
      return std::move(*works);
    });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<StartTimes> ParseStartTimes(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    return ParseMap<int64_t>(nlohmann::json::parse(text),
                             [](const nlohmann::json& time) { return time.get<int64_t>(); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// An unloaded map, an unknown building and a work that never ran all read as 0.
int32_t EntityAutomationState::GetExecuteCount(Uid entityUid, Tid workTid) {
  const std::lock_guard lock(S().countMutex);
  if (!S().counts) return 0;
  const auto* works = S().counts->Find(entityUid);
  return works ? works->GetOr(workTid, 0) : 0;
}

void EntityAutomationState::PlusExecuteCount(Uid entityUid, Tid workTid) {
  int32_t count = 0;
  {
    const std::lock_guard lock(S().countMutex);
    if (!S().counts) return;
    int32_t& stored = (*S().counts)[entityUid][workTid];
    // Copied out under the lock, because the event below runs after it is released and perhaps on
    // another thread.
    count = stored = SaturatingAdd(stored, 1);
  }
  OnMainThread(
      [entityUid, workTid, count] {
        OnEntityWorkExecuteCountChanged(entityUid, workTid, count);
        SaveExecuteCount();
      },
      kPlusTag);
}

void EntityAutomationState::ClearExecuteCount(Uid entityUid) {
  {
    const std::lock_guard lock(S().countMutex);
    if (!S().counts) return;
    auto* works = S().counts->Find(entityUid);
    if (!works) return;
    // The building stays in the map with no works; the save that follows drops the empty entry.
    works->Clear();
  }
  OnMainThread(
      [entityUid] {
        OnEntityWorkExecuteCountReset(entityUid);
        SaveExecuteCount();
      },
      kClearTag);
}

// 0 stands for no start time, and callers treat anything below 1 as unset.
int64_t EntityAutomationState::GetStartTime(Uid entityUid) {
  const std::lock_guard lock(S().startMutex);
  return S().starts ? S().starts->GetOr(entityUid, 0) : 0;
}

// Before the load and after a shutdown the map is absent, so the call changes nothing and raises
// no event.
void EntityAutomationState::SetStartTime(Uid entityUid, int64_t time) {
  {
    const std::lock_guard lock(S().startMutex);
    if (!S().starts) return;
    S().starts->Set(entityUid, time);
  }
  OnMainThread(
      [entityUid, time] {
        OnTaskStartTimeChanged(entityUid, time);
        SaveStartTime();
      },
      kSetStartTag);
}

void EntityAutomationState::DelStartTime(Uid entityUid) {
  {
    const std::lock_guard lock(S().startMutex);
    if (!S().starts) return;
    S().starts->Remove(entityUid);
  }
  OnMainThread(
      [entityUid] {
        // Raised with 0, the same value GetStartTime gives for a building without an entry, even
        // if there was nothing to remove.
        OnTaskStartTimeChanged(entityUid, 0);
        SaveStartTime();
      },
      kDelStartTag);
}

// Writes the whole map each time, as an object of objects: building 12 having run work 3 five
// times becomes {"12":{"3":5}}. The text is built under the lock and stored after it.
void EntityAutomationState::SaveExecuteCount() {
  std::string text;
  {
    const std::lock_guard lock(S().countMutex);
    // A save that reaches the main thread after a shutdown ends here, so it does not replace the
    // stored counts with an empty object.
    if (!S().counts) return;
    // Works that never ran are not stored, nor buildings left without any.
    for (auto& [uid, works] : *S().counts) works.RemoveIf([](const auto& item) { return item.second <= 0; });
    // Has to follow the pruning above: a building whose only work has count 0 becomes empty there
    // and is dropped here.
    S().counts->RemoveIf([](const auto& item) { return item.second.Empty(); });
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [uid, works] : *S().counts) {
      nlohmann::json inner = nlohmann::json::object();
      for (const auto& [work, count] : works) inner[std::to_string(work)] = count;
      json[std::to_string(uid)] = std::move(inner);
    }
    text = json.dump();
  }
  Preferences::SetString(kExecuteCountPrefsKey, text);
  Preferences::Save();
}

// One flat object from building to time, with the same early return when the map is not loaded.
void EntityAutomationState::SaveStartTime() {
  std::string text;
  {
    const std::lock_guard lock(S().startMutex);
    if (!S().starts) return;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [uid, time] : *S().starts) json[std::to_string(uid)] = time;
    text = json.dump();
  }
  Preferences::SetString(kStartTimePrefsKey, text);
  Preferences::Save();
}

// Missing or unreadable text becomes an empty map rather than none, so from here on changes are
// accepted and saved. This has to come before tasks are created, since they look up the stored
// start times.
void EntityAutomationState::LoadPersistedMaps() {
  {
    const std::lock_guard lock(S().countMutex);
    S().counts = ParseCounts(Preferences::GetString(kExecuteCountPrefsKey)).value_or(Counts());
  }
  const std::lock_guard lock(S().startMutex);
  S().starts = ParseStartTimes(Preferences::GetString(kStartTimePrefsKey)).value_or(StartTimes());
}

}  // namespace project
