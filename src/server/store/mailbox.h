// Writes to another role. Only a role's own process writes its file, so a change to another role travels as a letter:
// the sender keeps it in its own file in the commit that made it, then posts it here, and the other role's process
// takes it in before its next reply, or at its login.
#pragma once

#include "server/store/database.h"

namespace server {

struct Letter {
  /// Saved, so never renumber them.
  enum class Kind : int64_t {
    Request = 1,     ///< The sender asks to be a friend.
    Acceptance = 2,  ///< The sender has accepted the addressee's request.
    Like = 3,
    Deletion = 4,  ///< The sender is no friend any more.
  };

  Uid to = 0;
  Kind kind = Kind::Request;
  Uid from = 0;
  /// Server milliseconds, when it was written.
  int64_t time = 0;
  /// The sender's count of its letters, which makes this one of a kind.
  int64_t number = 0;

  /// What the sender keeps of it until it is posted; `to` and `number` are the row's.
  std::string Text() const;
  /// Nothing for damaged text.
  static std::optional<Letter> FromText(Uid from, int64_t number, std::string_view text);
};

/// The letters on their way, in the shared file.
class Mailbox {
 public:
  /// Most letters taken in at once: the rest wait for the next request.
  static constexpr size_t kMostAtOnce = 64;

  explicit Mailbox(StoreFile& shared);

  /// A letter posted twice is kept once.
  void Post(const Letter& letter);
  /// The oldest first.
  std::vector<Letter> For(Uid roleId);
  void Remove(const Letter& letter);

 private:
  StoreFile& m_Shared;
};

}  // namespace server
