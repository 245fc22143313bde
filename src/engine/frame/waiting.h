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
