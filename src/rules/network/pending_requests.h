#pragma once

#include "rules/common.h"

namespace rules {

/// Takes the bytes of a reply or of a push.
using DataHandler = Callback<void(std::string_view data)>;
/// Takes the server's failure text, a JSON object; or the empty text when the connection has closed.
using FailureHandler = Callback<void(const std::string& text)>;

/// The requests that wait for a reply, by command and sequence number. The caller locks.
class PendingRequests {
 public:
  /// A request that a close does not fail: it goes again after the next re-login.
  struct Repeat {
    int64_t cmd = 0;
    std::string data;
  };
  struct Handlers {
    DataHandler callback;
    FailureHandler exception;
    Action failed;
    std::optional<Repeat> repeat;
  };

  /// One above the highest that is pending, so numbers are used again; 1 when none is.
  int64_t NextSeq() const;
  void Add(int64_t cmd, int64_t seq, Handlers handlers);

  bool HasCommand(int64_t cmd) const;
  /// Whether a reply to `seq` would overtake another.
  bool HasOlderThan(int64_t seq) const;
  std::optional<Handlers> Take(int64_t cmd, int64_t seq);
  /// By command in the order of first use, then by number.
  std::vector<Handlers> TakeAll();

 private:
  OrderedMap<int64_t, std::map<int64_t, Handlers>> m_SendCallbackMap;
};

}  // namespace rules
