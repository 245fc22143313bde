#include "server/role/sections.h"

#include "rules/protobuf/message.h"

namespace server {
namespace {

using Kind = RoleStore::Kind;

/// The talks over, by the first of their chain. The managers here hold none: the server changes them itself.
struct Talks {
  static constexpr Kind kKinds[] = {Kind::Talks};

  static void Save(const pb::data_sync& changes, RoleStore& rows) {
    for (const auto& [start, talks] : changes.update_talks()) rows.Put({Kind::Talks, start}, SerializeMessage(talks));
  }

  static void Load(const RoleStore::Key& row, const std::string& value, RoleState& state) {
    MergeMessage((*state.talks.mutable_talks_map())[row.key], value);
  }
};

template <class S>
constexpr Section RowOf() {
  Section row{.save = &S::Save, .load = &S::Load, .kinds = S::kKinds};
  if constexpr (requires { &S::Apply; }) row.apply = &S::Apply;
  if constexpr (requires { &S::Follow; }) row.follow = &S::Follow;
  if constexpr (requires { &S::Record; }) row.record = &S::Record;
  if constexpr (requires { &S::Push; }) row.push = &S::Push;
  if constexpr (requires { &S::Reply; }) row.reply = &S::Reply;
  return row;
}

/// A data_sync's fields, section by section.
constexpr Section kSections[] = {
    RowOf<Talks>(),  // update_talks
};

}  // namespace

std::span<const Section> DataSyncSections() { return kSections; }

const Section* SectionKeeping(RoleStore::Kind kind) {
  for (const Section& section : kSections) {
    if (std::ranges::count(section.kinds, kind) > 0) return &section;
  }
  return nullptr;
}

pb::data_sync::int64_array SavedTalks(RoleStore& rows, Tid talkStartId) {
  return ParseMessage<pb::data_sync::int64_array>(rows.Get({Kind::Talks, talkStartId}).value_or(""));
}

}  // namespace server
