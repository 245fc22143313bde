#pragma once

#include "project/common.h"

namespace project {

/// A component of a form that has work to do when FormPreOpen has preloaded the form.
struct IFormPreOpen {
  virtual ~IFormPreOpen() = default;
  virtual void PreOpen() = 0;
};

}  // namespace project
