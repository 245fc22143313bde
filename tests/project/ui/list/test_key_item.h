// An item of the lists under test, which counts what it is told.
#pragma once

#include "project/common.h"
#include "project/ui/list/item_list.h"

namespace project {

/// Counts the writes of its key and the changes of its index.
class TestKeyItem : public Component, public IItemListItemOf<int64_t> {
  REFLECTED(TestKeyItem);

 public:
  int64_t data = 0;
  int32_t index = -1;
  int32_t dataWrites = 0;
  int32_t indexChanges = 0;

  int32_t Index() const override { return index; }
  void SetIndex(int32_t value) override {
    if (value == index) return;
    index = value;
    ++indexChanges;
    OnIndexChanged.Raise(value);
  }
  int64_t Data() const override { return data; }
  void SetData(int64_t value) override {
    data = value;
    ++dataWrites;
  }
};

}  // namespace project
