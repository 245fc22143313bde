#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace binding {
class DataProvider;
}  // namespace binding

namespace project {

/// Opens the fishing result form after a catch, pointed at this component's fish and weight.
class FishingPickHelper : public Component {
  REFLECTED(FishingPickHelper);

 public:
  std::string formName;
  Weak<binding::DataProvider> FishTid;
  Weak<binding::DataProvider> FishWeight;

  /// An error while opening is logged, and goes no further.
  void OpenFishingResultForm();
};

}  // namespace project
