// Reading and writing the generated messages ("rules/protobuf/NAME.pb.h", namespace project::pb).
#pragma once

#include "rules/common.h"

namespace google::protobuf {
class Message;
}

namespace rules {

/// The base of every class in `pb`.
using Message = google::protobuf::Message;

class InvalidMessageError : public base::Error {
 public:
  using Error::Error;
};

/// Merges encoded bytes into `message`. Throws InvalidMessageError, naming the type; what was read until then stays.
void MergeMessage(Message& message, std::string_view bytes);

/// The one way to decode: protobuf's own functions report a failure in a result that is easily dropped.
template <class M>
M ParseMessage(std::string_view bytes) {
  M message;
  MergeMessage(message, bytes);
  return message;
}

/// Map entries are written in key order, so equal messages give equal bytes.
std::string SerializeMessage(const Message& message);

/// An empty message by its name, "int_map" or "Project.Protobuf.int_map"; null when there is none.
std::unique_ptr<Message> NewMessage(std::string_view name);

/// Equal type and content. Doubles compare by their bits, and unknown fields count.
bool MessagesEqual(const Message& a, const Message& b);

/// The proto3 JSON form, for logs.
std::string MessageToString(const Message& message);

/// The entries of a map field in key order; its own order differs from run to run.
/// `for (auto [uid, entity] : SortedByKey(login.entity_map()))`. The values still belong to the message.
template <class Map>
auto SortedByKey(const Map& map) {
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

  std::vector<std::pair<typename Map::key_type, const typename Map::mapped_type&>> sorted;
  sorted.reserve(entries.size());
  for (auto* entry : entries) sorted.emplace_back(entry->first, entry->second);
  return sorted;
}

}  // namespace rules
