#pragma once

#include "project/common.h"

namespace project {

/// A mini-game that reports what the machine made.
struct IMiniGame {
  virtual ~IMiniGame() = default;
  /// The machining result code.
  virtual Event<int64_t>& OnMachining() = 0;
};

/// Takes its settings as JSON text.
struct IUseJsonConfig {
  virtual ~IUseJsonConfig() = default;
  virtual void LoadJson(const std::string& text) = 0;
};

/// A text in JSON string escaping, without the quotes. For any thread.
struct JsonRawText {
  static std::string Parse(const std::string& str);
};

}  // namespace project
