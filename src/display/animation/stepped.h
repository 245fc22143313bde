#pragma once

#include "display/common.h"
#include "engine/frame/frame.h"
#include "engine/scene/component.h"

namespace display {

/// For a component whose work belongs to one of the frame's own phases. Those of a phase take their steps in the order
/// in which they joined it; what a step throws is logged.
class Stepped {
 protected:
  ~Stepped() = default;

  /// `self` is this object. Joining again changes nothing.
  void JoinPhase(Phase phase, Component& self);

 private:
  class Members;

  /// Asked before each step. False leaves the phase.
  virtual bool StaysInPhase() = 0;
  virtual void StepFrame() = 0;

  bool m_Joined = false;
};

}  // namespace display
