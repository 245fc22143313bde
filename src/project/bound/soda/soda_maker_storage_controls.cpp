// The soda maker's list of chosen formulas, which a click shortens.
#include "project/bound/general/storage_controls.h"

namespace project {

/// An index outside the list changes nothing.
class DCSodaMakerStorageListDeleteByClick : public ByClick<ListStorageControl> {
  REFLECTED(DCSodaMakerStorageListDeleteByClick);

  Input<Int64> sourceDataProvider;

  void React() override { targetDataProvider->Delete(static_cast<int32_t>(*sourceDataProvider)); }
};
DESCRIBE(DCSodaMakerStorageListDeleteByClick, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/数据控制器-删除列表暂存器元素（通过点击）")
    .Relied(FIELD(sourceDataProvider));

}  // namespace project
