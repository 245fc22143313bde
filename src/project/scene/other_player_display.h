// What a visit to another player's ship needs of the ship scene's displays.
#pragma once

#include "project/common.h"

namespace project {

/// A display of the ship scene that a visit switches: off while nobody is shown, on to build the visited player's
/// ship, buildings and decorations.
class IOtherPlayerDisplay {
 public:
  virtual void SetState(bool on) = 0;
  virtual bool IsLoading() const = 0;
  /// The ship display: the camera goes to its place, and its collider merge runs again after a visit.
  virtual bool ShowsShip() const { return false; }

 protected:
  ~IOtherPlayerDisplay() = default;
};

}  // namespace project
