#pragma once

#include "display/common.h"
#include "engine/sdk/platform.h"

namespace display {

/// The real network interfaces, clipboard and browser. A desktop has no vibration motor and no host program.
class DesktopPlatform : public LocalPlatform {
 public:
  Reachability NetworkReachability() const override;
  void SetClipboard(const std::string& text) override;

 protected:
  bool OpenCheckedLink(const std::string& url) override;
};

}  // namespace display
