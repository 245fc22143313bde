#pragma once

#include "project/common.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace project {

/// What a catalogue value adds to a total: ratios as fractions, FixedInt made whole with halves to even.
double BuffTotalContribution(IBuff::BuffStyle style, double value);
/// The number shown for a catalogue value: ratios in percent, whole styles truncated toward zero.
double BuffDisplayValue(IBuff::BuffStyle style, double value);

}  // namespace project
