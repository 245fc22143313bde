#pragma once

#include "orvanta/sqlite/sqlite_helper.h"
#include "project/protobuf/net_login.pb.h"
#include "server/common.h"

namespace server {

/// The server's one SQLite file, which all its processes share. It must not be open across a fork.
class Database {
 public:
  /// Creates what is missing. Throws, naming the file, if it cannot be used.
  explicit Database(const Path& folder);

  /// An account has at most one role.
  std::optional<Uid> FindRole(const pb::net_login& account);
  Uid FindOrCreateRole(const pb::net_login& account);

  /// The device that has asked for a role last.
  void SetClaimant(Uid roleId, const pb::device& device);
  pb::device Claimant(Uid roleId);

  /// All that `write` does is on the disk when this returns, and none of it when this throws.
  void Transact(const std::function<void()>& write);

  /// The values, numbers or bytes, are bound to the question marks.
  SqLiteHelper::Rows Query(const char* statement, const auto&... values) {
    return m_File.ExecuteQuery(statement, {Bound(values)...});
  }

 private:
  static std::string Bound(int64_t number) { return std::to_string(number); }
  static std::string Bound(const std::string& bytes) { return bytes; }

  SqLiteHelper m_File;
};

}  // namespace server
