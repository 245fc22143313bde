#pragma once

#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/message.h"
#include "rules/protobuf/net_login.pb.h"
#include "server/store/role_store.h"

namespace server {

/// A login reply, which may be about as long as a frame holds: it is read from the role's file as it is sent, so that
/// it is never held whole beside the role that the managers hold.
class LoginReply {
 public:
  LoginReply(RoleStore& store, const pb::net_login_back& head, const pb::role_login& summary);

  /// Of the net_login_back serialized.
  size_t Length() const { return m_Length; }
  /// Its bytes in order, in parts of about a MiB or a value's length. Throws if the rows have changed since.
  void Write(const std::function<void(std::string part)>& write);

 private:
  static constexpr size_t kSections = 4;
  void ForEachGroup(const std::function<void(size_t section, const Message& part)>& take);

  RoleStore& m_Store;
  /// Its own fields, and the section of the summary.
  std::string m_Head;
  std::array<size_t, kSections> m_SectionBytes{};
  /// The section of the durabilities, which comes last.
  std::string m_Scene;
  size_t m_Length = 0;
};

}  // namespace server
