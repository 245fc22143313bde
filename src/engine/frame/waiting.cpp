/*
 * Collects the tags of waiting work by raising an event whose subscribers append to one list, and
 * counts equal tags into a text report. A WaitMark subscribes for as long as it lives.
 */
#include "engine/frame/waiting.h"

namespace engine {

constinit Event<std::vector<std::string>&> Waiting::OnList;

namespace {

/// Never destroyed: marks are made as modules load, before anything else here may be, and read until the end.
std::vector<std::string>& Recurring() {
  static auto* tags = new std::vector<std::string>;
  return *tags;
}

}  // namespace

void Waiting::MarkRecurring(std::string tag) { Recurring().push_back(std::move(tag)); }

bool Waiting::IsRecurring(std::string_view entry) {
  return std::ranges::any_of(Recurring(), [&](const std::string& tag) {
    // The space keeps tags whole: "completion Tag" matches "Tag", but "completion MyTag" does not.
    // Equality is tested first, so the entry is longer than the tag here and the index cannot fall
    // below zero.
    return entry == tag || (entry.ends_with(tag) && entry[entry.size() - tag.size() - 1] == ' ');
  });
}

std::vector<std::string> Waiting::List() {
  std::vector<std::string> tags;
  OnList.Raise(tags);
  return tags;
}

std::string Waiting::Report() {
  OrderedMap<std::string, int> counts;
  for (const std::string& tag : List()) ++counts[tag];
  if (counts.Empty()) return "Nothing is waiting.";
  std::string report = "Still waiting:";
  for (const auto& [tag, count] : counts) report += Format(count == 1 ? "\n  {0}" : "\n  {0} ({1} times)", tag, count);
  return report;
}

WaitMark::WaitMark(std::string tag)
    : m_Listing(
          Waiting::OnList.Subscribe([tag = std::move(tag)](std::vector<std::string>& tags) { tags.push_back(tag); })) {}

}  // namespace engine
