// One buff's numbers, its value as the player sees it, and buff tids of one type.
#include "binding/base/data_provider_of.h"
#include "project/bound/buffs/buff_values.h"
#include "tarnwick/data_structure/buff.h"

namespace project {

/// One of the buff's own numbers; a rebuilt buff gives its new one.
class BuffFieldBase : public RebuiltProvider<Int64> {
  REFLECTED(BuffFieldBase);

 protected:
  virtual const Ref<Int64>& Field(const Buff& buff) const = 0;

 private:
  Input<Buff> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return Field(*dataProvider.Value());
  }
};
DESCRIBE(BuffFieldBase, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider), "Buff数据提供器");

class DPBuffTid : public BuffFieldBase {
  REFLECTED(DPBuffTid);

  const Ref<Int64>& Field(const Buff& buff) const override { return buff.Tid(); }
};
DESCRIBE(DPBuffTid, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/Buff-编号");

class DPBuffStartTime : public BuffFieldBase {
  REFLECTED(DPBuffStartTime);

  const Ref<Int64>& Field(const Buff& buff) const override { return buff.StartTime(); }
};
DESCRIBE(DPBuffStartTime, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/Buff-开始时间");

class DPBuffLife : public BuffFieldBase {
  REFLECTED(DPBuffLife);

  const Ref<Int64>& Field(const Buff& buff) const override { return buff.Life(); }
};
DESCRIBE(DPBuffLife, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/Buff-生命周期");

/// The buff's catalogue value as shown: ratios in percent, whole styles truncated toward zero.
class DPBuffValue : public ComputedProvider<Double> {
  REFLECTED(DPBuffValue);

  Input<Buff> dataProvider;

  double Compute() override {
    IBuff* catalogue = GetExternalAction<IBuff>();
    if (!catalogue) return 0;
    const Tid tid = dataProvider->Tid()->Value();
    return BuffDisplayValue(catalogue->GetBuffStyle(tid), catalogue->GetBuffValue(tid));
  }
};
DESCRIBE(DPBuffValue, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-加成值")
    .Relied(FIELD(dataProvider), "Buff数据提供器");

/// The tids of a list whose buffs are of one type; the elements are the list's own.
class DPBuffTidListByType : public DataProviderOf<List<Int64>> {
  REFLECTED(DPBuffTidListByType);

  Input<List<Int64>> dataProvider;
  int64_t buffType = 0;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> list = List<Int64>::New();
    for (const Ref<Int64>& tid : *dataProvider.Value()) {
      if (OfType(*tid)) list->AddItem(tid);
    }
    WatchItems(dataProvider);
    return list;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Int64> tid = item.Element<Int64>();
    if (OfType(*tid)) Result()->AddItem(tid);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    // By value, so the first equal tid goes, which need not be the element that left.
    const int index = Result()->GetItemIndex(item.Element<Int64>());
    if (index >= 0) Result()->DelItem(index);
  }
  bool OfType(const Int64& tid) const {
    IBuff* catalogue = GetExternalAction<IBuff>();
    return catalogue && catalogue->GetBuffType(tid.Value()) == buffType;
  }
};
DESCRIBE(DPBuffTidListByType, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-Buff编号列表[Buff类型]")
    .Relied(FIELD(dataProvider), "Buff列表数据提供器")
    .Field(FIELD(buffType), "Buff类型", ExcelTidAttribute{"Buff类型表"});

}  // namespace project
