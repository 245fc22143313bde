// What the talk window asks of the printer that shows its line.
#pragma once

#include "project/common.h"

namespace project {

enum class TalkPrinterState { Completed = 0, Printing = 1, Interrupted = 2 };

/// A printer that shows a line letter by letter. Main thread.
class ITalkPrinter {
 public:
  virtual ~ITalkPrinter() = default;

  virtual TalkPrinterState State() const = 0;
  /// Raised with the new state on every change.
  virtual Event<TalkPrinterState>& StateChanged() = 0;
  virtual bool IsAccelerated() const = 0;
  virtual void AcceleratePrinter() = 0;
  /// Shows the whole line of a print that is running.
  virtual void CompletePrinter() = 0;
};

}  // namespace project
