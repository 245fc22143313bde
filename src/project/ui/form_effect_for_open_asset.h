#pragma once

#include "base/math/curve.h"
#include "engine/assets/asset.h"
#include "project/common.h"

namespace project {

/// The easing of a movement on a form.
class FormEffectForOpenAsset : public Asset {
  REFLECTED(FormEffectForOpenAsset);

 public:
  /// From the share of the time that has passed to the share of the way.
  Curve curve;
  /// In milliseconds.
  uint32_t duration = 500;
};

}  // namespace project
