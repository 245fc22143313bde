// What the predictions ask of the buff settlement: how a quantity that grows at a buffed rate goes on from a start.
#pragma once

#include "project/common.h"
#include "tarnwick/runtime/compute_unit_param.h"

namespace project {

/// A throw-away run of an entity through the buff settlement, as the server would make one: it starts at `start` and
/// may last up to 2147483647 ms. Nothing of it is kept.
class BuffProbe {
 public:
  static constexpr int64_t kLongestRun = 2'147'483'647;

  /// The buffs count as the entity's own.
  BuffProbe(Ptr<Entity> entity, Buffs buffs, int64_t start);

  /// The work done at `velocity` an hour under the buffs of that type until it has grown by `most`, or until the run
  /// ends. The run is cut short where it stops.
  double Work(int64_t buffType, double velocity, double most);
  /// The velocity as the buffs make it at `now`, unrounded.
  double Velocity(int64_t buffType, double velocity, int64_t now);

  /// The run itself, for a rule that works a window through the settlement.
  ComputeUnitParam& Param() { return m_Param; }
  int64_t Start() const { return m_Start; }
  int64_t Duration() const { return m_Param.flowRunning->Duration()->Value(); }
  /// Where the run ends now: after Work, the moment at which the work stopped.
  int64_t End() const { return m_Start + Duration(); }
  /// Gives the run its whole length back.
  void Rewind();

 private:
  int64_t m_Start;
  ComputeUnitParam m_Param;
};

/// The buffs of the entity that the host's catalogue gives that condition and type, in list order. None without a
/// catalogue.
Buffs BuffsOfCondition(Ptr<const Entity> entity, int64_t buffCondition, int64_t buffType);

}  // namespace project
