// What the jumps to where a resource is got share with the subjects that make one.
#pragma once

#include "project/common.h"

namespace project {

/// The first conversion formula of the entity whose output gives the target; 0 for none.
Tid ConversionFormula(Tid target, Tid entity);

}  // namespace project
