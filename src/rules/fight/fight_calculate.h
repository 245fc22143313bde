// What the fight attributes mean for the game: how maximum and current values follow from the base values, and what one
// hit does to its target. The ids are FightAttributeTypeCode's; each attribute's unit is its type row's base_value.
#pragma once

#include "orvanta/fight/attribute.h"
#include "rules/common.h"

namespace rules {

/// Stateless. Main thread.
class FightCalculate {
 public:
  /// Recomputes the maximum and current maps from the base map; called after every change of a base value. An id of
  /// the base map without a type row throws AbsentError there, leaving what was written before it.
  static void Reset(fight::Attribute& attr);
  /// One hit of `attacker` on `target`: leaves HP, HARM, REAL_HARM and CRITICAL_STATE in the target's current map.
  /// Installed as the fights' CalcHarm hook; always true. Without the type row of ATTACK, ATTACK_MAX, CRITICAL or
  /// HARM_ADDITION it throws AbsentError before writing anything; without that of HP, after CRITICAL_STATE.
  static bool CalcHarm(fight::Attribute& attacker, fight::Attribute& target);

  /// A draw of the fight in [low, high) (`low` when they are equal): a new generator seeded with the local time in
  /// 100-nanosecond ticks modulo 2147483647, and its first value. Draws within one tick are therefore equal; a test
  /// steers them through the clock. Any thread.
  static int32_t Draw(int32_t low, int32_t high);

  /// The server's conversion of a double to a 64-bit integer: toward zero, and the smallest value for NaN and for
  /// whatever does not fit.
  static int64_t ToServerInt64(double value);
  /// n / d rounded to a whole number, halves away from zero, exactly. `d` is not 0.
  static __int128_t RoundHalfAway(__int128_t n, __int128_t d);
};

}  // namespace rules
