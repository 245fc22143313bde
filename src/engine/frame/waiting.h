#pragma once

#include "engine/common.h"

namespace engine {

/// Much of the game waits by polling in silence. This says what is still waiting, for a test or script that times out.
class Waiting {
 public:
  static std::vector<std::string> List();
  /// The list as lines of text.
  static std::string Report();

  /// Whoever keeps a queue of waiting work appends its tags here.
  static Event<std::vector<std::string>&> OnList;

  /// Work of this tag is queued again as soon as it is done, such as a check made every frame, and so is always on the
  /// list: a report of what a failure waited for leaves it out.
  static void MarkRecurring(std::string tag);
  /// Whether an entry of the list ("completion Tag") is such work.
  static bool IsRecurring(std::string_view entry);
};

/// Is on that list for as long as it lives.
class WaitMark {
 public:
  WaitMark() = default;
  explicit WaitMark(std::string tag);

 private:
  Subscription m_Listing;
};

}  // namespace engine
