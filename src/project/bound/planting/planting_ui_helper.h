#pragma once

#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// Where a plot is told which seed to preview.
class PlantingUIHelper : public Component {
  REFLECTED(PlantingUIHelper);

 public:
  /// 0 for none.
  Weak<DPStorageForInt64> previewSeedTid;
  /// Whether the preview is on.
  Weak<DPStorageForBool> state;
};

}  // namespace project
