// Bases for components and renderers that report an event.
#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

/// A scene component with a reporter of its own.
template <class T>
  requires std::derived_from<T, EventReporterBase<>> && std::default_initializable<T>
class AutoReporterComponent : public Component {
  REFLECTED(AutoReporterComponent);

 protected:
  T Reporter;
};

/// A renderer with a reporter of its own, not the shared one.
template <class TReporter>
  requires std::derived_from<TReporter, EventReporterBase<>> && std::default_initializable<TReporter>
class DRReporterDriverBase : public DataRenderer {
  REFLECTED(DRReporterDriverBase);

 protected:
  using ReporterType = TReporter;
  TReporter Reporter;
};

class IPrepareDataBeforeReport {
 public:
  virtual void PrepareData() = 0;

 protected:
  ~IPrepareDataBeforeReport() = default;
};

/// Renderers that are `prepareDataOnly` each note a record; any other of the same reporter sends the latest, and
/// forgets them all.
template <class TReporter, class TEventInfo>
  requires std::derived_from<TReporter, EventReporterBase<TEventInfo>> && std::default_initializable<TReporter>
class DRReporterDriverBase1 : public DRReporterDriverBase<TReporter>, public IPrepareDataBeforeReport {
  REFLECTED(DRReporterDriverBase1);

 public:
  bool prepareDataOnly = false;

 protected:
  virtual void OnReport() {
    const auto records = std::exchange(DataStack, {});
    if (!records.empty()) this->Reporter.ReportEvent(records.back());
  }

  /// PrepareData pushes onto it; shared by every renderer of the same reporter and record. Main thread.
  static inline std::vector<TEventInfo> DataStack;

 private:
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(prepareDataOnly)); }

  void Execute() final { prepareDataOnly ? PrepareData() : OnReport(); }
};

}  // namespace project
