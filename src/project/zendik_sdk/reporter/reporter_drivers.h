// Bases for components and renderers that report an event.
#pragma once

#include "project/common.h"
#include "tarnwick/data_rendering/base/data_consumer.h"

namespace project {

template <class T>
class AutoReporterComponent : public Component {
  REFLECTED(AutoReporterComponent);

 protected:
  using Reporter = T;
};

template <class TReporter>
class DRReporterDriverBase : public DataRenderer {
  REFLECTED(DRReporterDriverBase);

 protected:
  using Reporter = TReporter;
};

class IPrepareDataBeforeReport {
 public:
  virtual void PrepareData() = 0;

 protected:
  ~IPrepareDataBeforeReport() = default;
};

/// Renderers that are `prepareDataOnly` each note a record; any other of the same reporter sends the latest, and
/// forgets them all.
template <class TReporter>
class DRReporterDriverBase1 : public DRReporterDriverBase<TReporter>, public IPrepareDataBeforeReport {
  REFLECTED(DRReporterDriverBase1);

 public:
  bool prepareDataOnly = false;

 protected:
  virtual void OnReport() {
    const auto records = std::exchange(DataStack, {});
    if (!records.empty()) TReporter::ReportEvent(records.back());
  }

  /// PrepareData pushes onto it. Main thread.
  static inline std::vector<typename TReporter::EventInfo> DataStack;

 private:
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(prepareDataOnly)); }

  void Execute() final { prepareDataOnly ? PrepareData() : OnReport(); }
};

}  // namespace project
