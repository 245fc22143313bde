#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/source_type.h"
#include "binding/common.h"
#include "orvanta/data_structure/observables.h"

namespace binding {

/// A renderer that initialises by itself and is told to Do, showing values of the classes `Shown`.
template <class... Shown>
using SourceRenderer = WithSourceType<DataRenderer, Shown...>;

/// A renderer that initialises by itself and executes whenever one of its relied inputs changes while it listens. A
/// ValueRenderer does the same, but waits to be told to Do before it first initialises.
class WatchingRenderer : public DataRenderer {
 protected:
  void Initialize() override { WatchInputs(); }
  void OnValueChange() override { Execute(); }
};

/// A renderer of one provider's value, `dataProvider`. Where T is a base class, Accepted are the classes it can show.
template <class T, class... Accepted>
class RendererOf : public std::conditional_t<sizeof...(Accepted) == 0, WithSourceType<ValueRenderer, T>,
                                             WithSourceType<ValueRenderer, Accepted...>> {
  REFLECTED(RendererOf);

 public:
  Input<T> dataProvider;

 private:
  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});
  }
};

}  // namespace binding
