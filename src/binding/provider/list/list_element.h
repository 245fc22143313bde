#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

namespace binding {

/// Offers one element of a list: the object itself, not a copy. At a position outside the list it has no value.
class DPListElementInterface : public DataProvider {
  REFLECTED(DPListElementInterface);

 public:
  Input<ICollectionList> dataProvider;
  /// The position may have changed.
  Event<> IndexChangeEvent;

  virtual int32_t Index() const = 0;

 protected:
  /// The element at Index, or none. One that is not of its Type is a CastError.
  Ref<Object> CurrentElement() const;
};

/// The element of a list item, whose position the list's renderer assigns. It does not watch the list itself.
class DPListElementBase : public DPListElementInterface {
  REFLECTED(DPListElementBase);

 public:
  virtual void SetIndex(int32_t index) = 0;
};

}  // namespace binding
