// Buffs as one number: the sum of a list's catalogue values, or the difference an entity's buffs make to a base value
// under the runtime's own settlement. Each follows its buffs to their ends.
#include "binding/base/data_binding.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/time/time.h"
#include "project/bound/buffs/buff_expiry.h"
#include "project/bound/buffs/buff_values.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// The sum of the values of a list of buffs, or of buff tids, each by its style. The first counted buff fixes the
/// style; one of another style is logged and does not count.
class DPBuffTotalAddition : public DataProviderOf<Double, BuffExpiryBase> {
  REFLECTED(DPBuffTotalAddition);

  Input<Object> dataProvider;

  Ref<Object> Initialize() override {
    const int64_t now = Time::NowMillisecond();
    if (const Ptr<List<Buff>> buffs = BuffList()) {
      NextBuffExpiry next;
      for (const Ref<Buff>& buff : *buffs) {
        if (Alive(*buff, now)) next.Consider(*buff);
      }
      Arm(next.Next(), now);
    }
    RegisterCollectionEvent(dataProvider.Value());
    return Double::New(CalcAddition());
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    // An added tid always counts; an added buff only while it is alive.
    if (const Ref<Buff> buff = As<Buff>(item.value.ObjectValue()); buff && !Alive(*buff, Time::NowMillisecond())) {
      return;
    }
    Recount();
  }
  void OnEachItemDeleted(const ItemEvent&) override { Recount(); }
  void OnTimer() override {
    if (!CurrentValue()) return;
    const int64_t now = Time::NowMillisecond();
    NextBuffExpiry next;
    bool ended = false;
    if (const Ptr<List<Buff>> buffs = BuffList()) {
      for (int index = buffs->Count() - 1; index >= 0; --index) {
        const Ref<Buff> buff = buffs->GetItem(index);
        if (Alive(*buff, now)) {
          next.Consider(*buff);
        } else {
          ended = true;
        }
      }
    }
    if (ended) Publish(CalcAddition());
    Arm(next.Next(), now);
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (Is<Entity>(obj)) return ReDoInitialize();
    Publish(CalcAddition());
  }

  void Recount() {
    if (const Ptr<List<Buff>> buffs = BuffList()) ArmFor(*buffs, Time::NowMillisecond());
    Publish(CalcAddition());
  }
  /// None for a tid list; anything else is a cast error.
  Ptr<List<Buff>> BuffList() const {
    const Ptr<Object> value = dataProvider.Value();
    if (Is<List<Buff>>(value)) return Cast<List<Buff>>(value);
    Cast<List<Int64>>(value);
    return nullptr;
  }

  double CalcAddition() const {
    const int64_t now = Time::NowMillisecond();
    IBuff* catalogue = GetExternalAction<IBuff>();
    double total = 0;
    std::optional<IBuff::BuffStyle> style;
    const auto count = [&](Tid tid) {
      if (!catalogue) return;
      const IBuff::BuffStyle own = catalogue->GetBuffStyle(tid);
      if (style && *style != own) return Log::Error("Buff列表中Buff数值类型不一致！[{0}]", DataLogic::GetPath(this));
      total += BuffTotalContribution(own, catalogue->GetBuffValue(tid));
      style = own;
    };
    if (const Ptr<List<Buff>> buffs = BuffList()) {
      for (const Ref<Buff>& buff : *buffs) {
        if (Alive(*buff, now)) count(buff->Tid()->Value());
      }
    } else {
      for (const Ref<Int64>& tid : *Cast<List<Int64>>(dataProvider.Value())) count(tid->Value());
    }
    return total;
  }
};
DESCRIBE(DPBuffTotalAddition, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-总加成值[Buff列表]")
    .Relied(FIELD(dataProvider), "Buff列表数据提供器");

/// The difference that an entity's buffs of one condition and type make to a base value: the time they save for a
/// duration, the gain for anything else.
class BuffTotalForEntityBase : public DataProviderOf<Double, BuffExpiryBase> {
  REFLECTED(BuffTotalForEntityBase);

  /// The window over which every buff of the list counts: from the earliest start, for about 25 days.
  static constexpr int64_t kDuration = int64_t{1} << 31;

 protected:
  /// Besides condition, type and life.
  virtual bool InGroup(IBuff&, Tid) const { return true; }

 private:
  Input<Entity, DPEntityBase> entity;
  Input<Object> baseValueDataProvider;
  int64_t buffCondition = 0;
  int64_t buffType = 0;
  /// The entity's own buffs that count now.
  Buffs m_BuffList;

  Ref<Object> Initialize() override {
    m_BuffList.clear();
    const Ptr<Entity> owner = entity.Value();
    const Ptr<List<Buff>> buffs = owner->BuffList();
    RegisterCollectionEvent(buffs);
    RegisterChangeEvent(baseValueDataProvider.Value());
    RegisterChangeEvent(owner);
    if (!buffs) return Double::New(0);
    const int64_t now = Time::NowMillisecond();
    for (const Ref<Buff>& buff : *buffs) {
      if (Counts(*buff, now)) m_BuffList.push_back(buff);
    }
    ArmFor(m_BuffList, now);
    return Double::New(CalcAddition());
  }
  void Dispose() override {
    m_BuffList.clear();
    BuffExpiryBase::Dispose();
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Buff> buff = item.Element<Buff>();
    const int64_t now = Time::NowMillisecond();
    if (!Counts(*buff, now)) return;
    m_BuffList.push_back(buff);
    ArmFor(m_BuffList, now);
    Publish(CalcAddition());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Buff> gone = item.Element<Buff>();
    auto held = std::ranges::find_if(m_BuffList, [&](const Ref<Buff>& buff) { return buff->Equals(gone); });
    if (held == m_BuffList.end()) held = std::ranges::find_if(m_BuffList, [&](auto& buff) { return Same(buff, gone); });
    if (held == m_BuffList.end()) return;
    m_BuffList.erase(held);
    ArmFor(m_BuffList, Time::NowMillisecond());
    Publish(CalcAddition());
  }
  void OnTimer() override {
    if (!CurrentValue()) return;
    const int64_t now = Time::NowMillisecond();
    NextBuffExpiry next;
    if (DropEnded(m_BuffList, now, next)) Publish(CalcAddition());
    Arm(next.Next(), now);
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (Is<Entity>(obj)) return ReDoInitialize();
    Publish(CalcAddition());
  }

  bool Counts(const Buff& buff, int64_t now) const {
    IBuff* catalogue = GetExternalAction<IBuff>();
    if (!catalogue) return false;
    const Tid tid = buff.Tid()->Value();
    return catalogue->GetBuffCondition(tid) == buffCondition && InGroup(*catalogue, tid) &&
           catalogue->GetBuffType(tid) == buffType && Alive(buff, now);
  }

  double CalcAddition() const {
    const Ptr<Entity> owner = entity.Value();
    int64_t earliest = 1;
    if (!m_BuffList.empty()) {
      earliest = std::ranges::min(m_BuffList, {}, [](const Ref<Buff>& buff) { return buff->StartTime()->Value(); })
                     ->StartTime()
                     ->Value();
    }
    BuffsByEntity buffMap;
    buffMap.Add(owner->Uid(), m_BuffList);
    // At time 0 every buff of the map counts, whatever is left of its life.
    const Ptr<Object> base = baseValueDataProvider.Value();
    if (const Ptr<Int64> whole = As<Int64>(base)) {
      const int64_t b = whole->Value();
      if (buffType == BuffTypeCode::TIME_PASS) {
        const Buffs ofType = TarnwickBuffSettlement::CalcBuffList(buffMap, buffType);
        return static_cast<double>(b - TarnwickBuffSettlement::CalcBuffEffectTime(owner, ofType, earliest, b));
      }
      return static_cast<double>(
          TarnwickBuffSettlement::CalcBuffEffectValue<int64_t>(0, owner, buffMap, earliest, kDuration, buffType, b) -
          b);
    }
    if (const Ptr<Double> real = As<Double>(base)) {
      const double d = real->Value();
      return TarnwickBuffSettlement::CalcBuffEffectValue<double>(0, owner, buffMap, earliest, kDuration, buffType, d) -
             d;
    }
    return 0;
  }
};
DESCRIBE(BuffTotalForEntityBase, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entity), "对象信息数据提供器")
    .Relied(FIELD(baseValueDataProvider), "基础值数据提供器")
    .Field(FIELD(buffCondition), "Buff条件", ExcelTidAttribute{"Buff条件表"})
    .Field(FIELD(buffType), "Buff类型", ExcelTidAttribute{"Buff类型表"});

class DPBuffTotalAdditionByConditionAndEntity : public BuffTotalForEntityBase {
  REFLECTED(DPBuffTotalAdditionByConditionAndEntity);
};
DESCRIBE(DPBuffTotalAdditionByConditionAndEntity, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-总加成值[Buff条件][对象]");

class DPBuffTotalAdditionByGroupAndConditionAndEntity : public BuffTotalForEntityBase {
  REFLECTED(DPBuffTotalAdditionByGroupAndConditionAndEntity);

  int64_t buffGroup = 0;

  bool InGroup(IBuff& catalogue, Tid tid) const override { return catalogue.GetBuffGroup(tid) == buffGroup; }
};
DESCRIBE(DPBuffTotalAdditionByGroupAndConditionAndEntity, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-总加成值[Buff组][Buff条件][对象]")
    .Field(FIELD(buffGroup), "Buff组", ExcelTidAttribute{"Buff组表"});

}  // namespace project
