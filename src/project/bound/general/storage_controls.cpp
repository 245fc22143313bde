// Controls that edit list and map storages when the player clicks, a flag turns true, or a page opens or closes.
#include "project/bound/general/storage_controls.h"
#include "orvanta/utility/base_utility.h"

namespace project {

DESCRIBE(ListStorageControl, "Project.Tarnwick.DataControl").Relied(FIELD(targetDataProvider));

class MapStorageControl : public Reaction<DataControl> {
  REFLECTED(MapStorageControl);

 protected:
  Input<> keyDataProvider;
  Weak<DPStorageForDictionary> targetDataProvider;
};
DESCRIBE(MapStorageControl, "Project.Tarnwick.DataControl")
    .Relied(FIELD(keyDataProvider))
    .Relied(FIELD(targetDataProvider));

/// The source's own value object goes into the list, so two clicks add it twice.
class DCStorageListAddByClick : public ByClick<ListStorageControl> {
  REFLECTED(DCStorageListAddByClick);

  Input<> sourceDataProvider;

  void React() override { targetDataProvider->Add(sourceDataProvider.Value()); }
};
DESCRIBE(DCStorageListAddByClick, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/存储操作-添加值到列表暂存器（通过点击）")
    .Relied(FIELD(sourceDataProvider));

/// Adds the number so many times, each as a value of its own.
class DCStorageListAddPluralByClick : public ByClick<ListStorageControl> {
  REFLECTED(DCStorageListAddPluralByClick);

  Input<Int64> sourceDataProvider;
  Input<Int64> timesDataProvider;

  void React() override {
    const int64_t value = *sourceDataProvider;
    for (int64_t i = 0, times = *timesDataProvider; i < times; ++i) targetDataProvider->Add(Int64::New(value));
  }
};
DESCRIBE(DCStorageListAddPluralByClick, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/存储操作-添加重复值到列表暂存器（通过点击）")
    .Relied(FIELD(sourceDataProvider))
    .Relied(FIELD(timesDataProvider));

class ListClear : public ListStorageControl {
  REFLECTED(ListClear);

 protected:
  void React() override { targetDataProvider->Clear(); }
};
DESCRIBE(ListClear, "Project.Tarnwick.DataControl");

/// Replaces the list's content with the very elements of another list.
class DCStorageListSetRangeByStatus : public ByStatus<ListStorageControl> {
  REFLECTED(DCStorageListSetRangeByStatus);

  Input<> dpSourceList;

  void React() override {
    const Ref<Object> source = dpSourceList.Value();
    const Ptr<ICollectionList> list = As<ICollectionList>(source);
    if (!list) {
      Log::Error("DCStorageListSetRangeByStatus: [{0}] 的来源不是列表", BaseUtility::GetPath(this, false, false));
      return;
    }
    const std::vector<Ref<Object>> elements = list->Value();
    targetDataProvider->Clear();
    for (const Ref<Object>& element : elements) targetDataProvider->Add(element);
  }
};
DESCRIBE(DCStorageListSetRangeByStatus, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/存储操作-填充列表暂存器（通过状态变为[真]）")
    .Relied(FIELD(dpSourceList));

class DCStorageMapDeleteByClick : public ByClick<MapStorageControl> {
  REFLECTED(DCStorageMapDeleteByClick);

  void React() override { targetDataProvider->Delete(keyDataProvider.Value()); }
};
DESCRIBE(DCStorageMapDeleteByClick, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/存储操作-删除集合暂存器指定键的值(通过点击）");

class MapSet : public MapStorageControl {
  REFLECTED(MapSet);

 protected:
  Input<> valueDataProvider;

  void React() override { targetDataProvider->SetValue(keyDataProvider.Value(), valueDataProvider.Value()); }
};
DESCRIBE(MapSet, "Project.Tarnwick.DataControl").Relied(FIELD(valueDataProvider));

/// Writes the pair when the page opens, or as soon as its inputs have values, and again whenever one of them rebuilds
/// while it is open. It never waits for the worker to initialise.
class DCStorageMapSetByEnable : public MapSet {
  REFLECTED(DCStorageMapSetByEnable);

  void OnEnabled() override {
    SetForbidAsyncInitialize(true);
    MapSet::OnEnabled();
    m_Enabled = !AllHaveValues(GetDataProviders());
    if (!m_Enabled) React();
  }

  void OnDisabled() override {
    MapSet::OnDisabled();
    SetForbidAsyncInitialize(false);
  }

  void Initialize() override {
    if (m_Enabled) React();
  }

  void Dispose() override { m_Enabled = true; }

  /// A write is owed to the next initialisation.
  bool m_Enabled = false;
};
DESCRIBE(DCStorageMapSetByEnable, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/存储操作-存储指定键值到集合暂存器（通过组件可用）");

ON_LOAD(StorageEditingControls) {
  DescribeAs<ByClick<ListClear>>("Project.Tarnwick.DataControl.DCStorageListClearByClick")
      .Menu(" 数据控制器/存储操作-清空列表暂存器（通过点击）");
  DescribeAs<ByDisable<ListClear>>("Project.Tarnwick.DataControl.DCStorageListClearByDisable")
      .Menu(" 数据控制器/存储操作-清空列表暂存器（通过组件不可用）");
  DescribeAs<ByStatus<ListClear>>("Project.Tarnwick.DataControl.DCStorageListClearByStatus")
      .Menu(" 数据控制器/存储操作-清空列表暂存器（通过状态变为[真]）");
  DescribeAs<ByClick<MapSet>>("Project.Tarnwick.DataControl.DCStorageMapSetByClick")
      .Menu(" 数据控制器/存储操作-存储指定键值到集合暂存器（通过点击）");
}

}  // namespace project
