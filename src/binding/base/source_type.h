#pragma once

#include "binding/base/data_rendering.h"
#include "binding/common.h"

namespace binding {

/// `Base`, telling tools which classes of value its sources give, `Shown`: a provider of one family or another, a
/// renderer or a trigger. The leaf names and describes those sources.
template <class Base, class... Shown>
class WithSourceType : public Base, public ISourceDataType {
  REFLECTED(WithSourceType);

 public:
  Types SourceType() const override { return TypesOf<Shown...>(); }

 private:
  static void Describe(DescriptionOf<Self> type) { type.template Implements<ISourceDataType>(); }
};

}  // namespace binding
