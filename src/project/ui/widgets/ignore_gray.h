#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Keeps its object's colours when the button around it is greyed out.
class IgnoreGray : public Component {
  REFLECTED(IgnoreGray);
};

}  // namespace project
