#include "server/role/login_reply.h"

#include "rules/protobuf/message.h"
#include "rules/table/structure.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace server {
namespace {

/// The durability of every stack that has one.
pb::scene_login SceneLogin(const pb::resource_login& resources) {
  pb::scene_login scene;
  for (const auto& [tid, container] : resources.resource_container_map()) {
    for (const pb::resource& stack : container.resources()) {
      const auto found = stack.extra().find(tarnwick::table::ResourcePropertyCode::DURABILITY);
      if (found != stack.extra().end())
        (*scene.mutable_resource_durability())[stack.uid()] = found->second.int64_value();
    }
  }
  return scene;
}

/// Appends a field's tag, and the number or the length that follows it.
void AppendTagged(std::string& out, int field, int wireType, uint64_t number) {
  out += static_cast<char>(field << 3 | wireType);
  for (; number >= 0x80; number >>= 7) out += static_cast<char>((number & 0x7F) | 0x80);
  out += static_cast<char>(number);
}

/// What comes before a section of `length` bytes in the reply: its entry's tag and length, and the entry's id.
std::string EntryHead(int64_t id, size_t length) {
  constexpr int kNumber = 0;
  constexpr int kWithLength = 2;
  std::string head;
  AppendTagged(head, pb::net_login_back_single::kIdFieldNumber, kNumber, static_cast<uint64_t>(id));
  AppendTagged(head, pb::net_login_back_single::kDataFieldNumber, kWithLength, length);
  std::string entry;
  AppendTagged(entry, pb::net_login_back::kDataFieldNumber, kWithLength, head.size() + length);
  return entry + head;
}

std::string Entry(int64_t id, const Message& section) {
  const std::string bytes = SerializeMessage(section);
  return EntryHead(id, bytes.size()) + bytes;
}

/// The sections that the rows are in, in the order of their kinds.
constexpr int64_t kRowSections[] = {DataStructureCode::RESOURCE_LOGIN, DataStructureCode::TASK_LOGIN,
                                    DataStructureCode::TALK_LOGIN, DataStructureCode::TARNWICK_LOGIN};

/// The index in kRowSections of the section that a kind of rows is in.
size_t SectionOf(RoleStore::Kind kind) {
  using Kind = RoleStore::Kind;
  if (kind <= Kind::Unlock) return 0;
  if (kind <= Kind::DynamicCounter) return 1;
  return kind == Kind::Talks ? 2 : 3;
}

}  // namespace

LoginReply::LoginReply(RoleStore& store, const pb::net_login_back& head, const pb::role_login& summary)
    : m_Store(store), m_Head(SerializeMessage(head) + Entry(DataStructureCode::ROLE_LOGIN, summary)) {
  pb::scene_login scene;
  ForEachGroup([&](size_t section, const Message& part) {
    m_SectionBytes[section] += part.ByteSizeLong();
    if (section == 0) scene.MergeFrom(SceneLogin(static_cast<const pb::resource_login&>(part)));
  });
  m_Scene = Entry(DataStructureCode::SCENE_LOGIN, scene);
  m_Length = m_Head.size() + m_Scene.size();
  for (size_t section = 0; section < kSections; ++section)
    m_Length += EntryHead(kRowSections[section], m_SectionBytes[section]).size() + m_SectionBytes[section];
}

void LoginReply::ForEachGroup(const std::function<void(size_t section, const Message& part)>& take) {
  m_Store.LoadInGroups([&](RoleStore::Kind kind, RoleState& group) {
    const size_t section = SectionOf(kind);
    const Message* parts[] = {&group.resources, &group.tasks, &group.talks, &group.logic};
    take(section, *parts[section]);
  });
}

void LoginReply::Write(const std::function<void(std::string part)>& write) {
  constexpr size_t kPartBytes = 1 << 20;
  std::string part = m_Head;
  size_t sent = 0;
  std::array<size_t, kSections> written{};
  size_t open = 0;
  part += EntryHead(kRowSections[open], m_SectionBytes[open]);
  const auto send = [&] {
    sent += part.size();
    write(std::exchange(part, {}));
  };
  ForEachGroup([&](size_t section, const Message& group) {
    for (; open < section; part += EntryHead(kRowSections[open], m_SectionBytes[open])) ++open;
    const size_t before = part.size();
    group.AppendToString(&part);
    written[section] += part.size() - before;
    if (part.size() >= kPartBytes) send();
  });
  for (; open + 1 < kSections; part += EntryHead(kRowSections[open], m_SectionBytes[open])) ++open;
  part += m_Scene;
  send();
  // The length has gone out already, so the connection can only be closed.
  if (sent != m_Length || written != m_SectionBytes) throw Error("The role's rows changed while its login was sent");
}

}  // namespace server
