#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// On a pelican's slot: the key of its order in the express orders.
class PelicanIndex : public Component {
  REFLECTED(PelicanIndex);

 public:
  int32_t value = 0;
};

}  // namespace project
