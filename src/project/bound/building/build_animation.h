#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// Found among a building's children by the triggers that animate it: they run `drOnStart`, set `endStateStorage` to
/// false, wait for it to turn true, and run `drOnEnd`.
struct IBuildAnimation {
  virtual ~IBuildAnimation() = default;
  virtual Ptr<DataRenderer> drOnStart() const = 0;
  virtual Ptr<DataRenderer> drOnEnd() const = 0;
  virtual Ptr<DPStorageForBool> endStateStorage() const = 0;
};

}  // namespace project
