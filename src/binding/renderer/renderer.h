#pragma once

#include "binding/base/data_consumer.h"
#include "orvanta/data_structure/observables.h"

namespace tarnwick {

/// A renderer of one provider's value, `dataProvider`. Where T is a base class, Accepted are the classes it can show.
template <class T, class... Accepted>
class RendererOf : public ValueRenderer, public ISourceDataType {
  REFLECTED(RendererOf);

 public:
  Input<T> dataProvider;

  Types SourceType() const override { return sizeof...(Accepted) > 0 ? TypesOf<Accepted...>() : TypesOf<T>(); }

 private:
  static void Describe(DescriptionOf<Self> type) {
    type.template Implements<ISourceDataType>().Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});
  }
};

}  // namespace tarnwick
