// One value turned into another for display: angles, lengths, characters, day starts, tool checks, orders, increases.
#include "base/text/text.h"
#include "binding/base/data_binding.h"
#include "orvanta/time/time.h"
#include "project/bound/shell/shell.h"
#include "rules/table/resource.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {

/// A progress as a turn about z. Clockwise starts at 1 degree, not 0, as the dials were drawn for it.
class DDProgressToAngle : public ComputedDecorator<Vector3, Double> {
  REFLECTED(DDProgressToAngle);

  Input<Double> dataProvider;
  bool clockwise = true;

  Vec3 Compute() override {
    const double progress = *dataProvider;
    return {0, 0, static_cast<float>(clockwise ? 1 - progress * 360 : progress * 360)};
  }
};
DESCRIBE(DDProgressToAngle, kShellProviders).Relied(FIELD(dataProvider)).Field(FIELD(clockwise));

/// In UTF-16 code units, as the tables and the server count.
class DDStringLength : public ComputedDecorator<Int64, String> {
  REFLECTED(DDStringLength);

  Input<String> dataProvider;

  int64_t Compute() override { return Utf16Length(*dataProvider); }
};
DESCRIBE(DDStringLength, kShellProviders).Relied(FIELD(dataProvider));

/// The start of the day (UTC+8) of a stamp in milliseconds, in seconds.
class DDTimeDayZeroTime : public ComputedDecorator<Int64, Int64> {
  REFLECTED(DDTimeDayZeroTime);

  Input<Int64> dataProvider;

  int64_t Compute() override { return Time::GetZeroTime(*dataProvider / 1000); }
};
DESCRIBE(DDTimeDayZeroTime, kShellProviders).Relied(FIELD(dataProvider));

/// Whether the player holds a tool of one of the resource's tool types at or above its level: a default tool, or the
/// upgrade of a type added to its default level. Bad defaults give no value.
class DDToolCanUseByLevelLimit : public RebuiltDecorator<Boolean, Int64> {
  REFLECTED(DDToolCanUseByLevelLimit);

  Input<Int64> tidDataProvider;
  Input<List<Int64>> defaultUtensilTypesDataProvider;
  Input<List<Int64>> defaultUtensilLevelsDataProvider;
  Input<Dictionary<int64_t, Int64>> upgradeUtensilLevelsDataProvider;

  Ref<Object> Initialize() override {
    Watch(tidDataProvider);
    const std::optional<bool> usable = CanUse();
    return usable ? Boolean::New(*usable) : nullptr;
  }

  std::optional<bool> CanUse() const {
    const auto row = ResourceTable::Get(*tidDataProvider);
    if (!row) return false;
    const auto fits = [&](int64_t type, int64_t level) {
      return std::ranges::find(row->type, type) != row->type.end() && level >= row->level;
    };
    OrderedMap<int64_t, int64_t> defaults;  // by tool type
    const Ptr<List<Int64>> types = defaultUtensilTypesDataProvider.Value();
    const Ptr<List<Int64>> levels = defaultUtensilLevelsDataProvider.Value();
    if (types && levels) {
      for (int32_t i = 0; i < types->Count(); ++i) {
        const int64_t type = ValueOf(types->GetItem(i));
        const int64_t level = i < levels->Count() ? ValueOf(levels->GetItem(i)) : 0;
        if (type < 1 || level < 0) {
          Log::Error("工具默认类型等级数据错误 {0}", DataLogic::GetPath(this, true, false));
          return std::nullopt;
        }
        if (fits(type, level)) return true;
        defaults.Set(type, level);
      }
    }
    if (const Ptr<Dictionary<int64_t, Int64>> upgrades = upgradeUtensilLevelsDataProvider.Value()) {
      for (const auto& [type, upgrade] : *upgrades) {
        if (fits(type, ValueOf(upgrade) + defaults.GetOr(type, 0))) return true;
      }
    }
    return false;
  }
};
DESCRIBE(DDToolCanUseByLevelLimit, kShellProviders)
    .Relied(FIELD(tidDataProvider))
    .Field(FIELD(defaultUtensilTypesDataProvider))
    .Field(FIELD(defaultUtensilLevelsDataProvider))
    .Field(FIELD(upgradeUtensilLevelsDataProvider));

/// The source's numbers, largest first. It holds copies of its own, one for each source element, which follow their
/// sources' values: the source list keeps its elements, and this one recycles only what it made.
class DPListByDescendingSort : public DataDecoratorOf<List<Int64>, List<Int64>> {
  REFLECTED(DPListByDescendingSort);

  Input<List<Int64>> listDataProvider;
  OrderedMap<Ref<Object>, Ref<Int64>> m_Copies;

  Ref<Object> Initialize() override {
    Watch(listDataProvider);
    WatchItems(listDataProvider.Provider());
    Ref<List<Int64>> result = List<Int64>::New();
    Sync(*result);
    return result;
  }
  void OnValueChange() override { Sync(*Result()); }
  void OnItemAdd() override { Sync(*Result()); }
  void OnItemDeleted() override { Sync(*Result()); }
  void Dispose() override {
    for (const auto& [source, copy] : std::exchange(m_Copies, {})) Recycle(copy);
  }

  void Sync(List<Int64>& result) {
    OrderedMap<Ref<Object>, Ref<Int64>> former = std::exchange(m_Copies, {});
    std::vector<Ref<Object>> copies;
    for (const Ref<Int64>& number : listDataProvider->Value()) {
      const Ref<Object> source = number;
      if (!number || m_Copies.Contains(source)) continue;
      Ref<Int64> copy = former.GetOr(source);
      if (copy) {
        former.Remove(source);
        copy->SetValue(number->Value());
      } else {
        copy = Int64::New(number->Value());
        RegisterChangeEvent(source);
      }
      m_Copies.Set(source, copy);
      copies.push_back(copy);
    }
    std::ranges::stable_sort(copies, std::greater{},
                             [](const Ref<Object>& copy) { return ValueOf(Cast<Int64>(copy)); });
    ShareElements(result, copies);
    for (const auto& [source, copy] : former) {
      UnRegisterChangeEvent(source);
      Recycle(copy);
    }
  }
};
DESCRIBE(DPListByDescendingSort, kShellProviders).Relied(FIELD(listDataProvider));

/// One character of a text, by its index in UTF-16 code units; the empty text outside it. An index on either half of a
/// surrogate pair gives the whole character.
class DPCharByStringIndex : public ComputedProvider<String> {
  REFLECTED(DPCharByStringIndex);

  Input<String> dpString;
  Input<Int64> dpIndex;

  std::string Compute() override {
    const std::u16string text = ToUtf16(*dpString);
    const int64_t index = *dpIndex;
    if (index < 0 || index >= static_cast<int64_t>(text.size())) return {};
    size_t start = static_cast<size_t>(index);
    size_t length = 1;
    const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    if (isLow(text[start]) && start > 0 && isHigh(text[start - 1])) {
      --start;
      length = 2;
    } else if (isHigh(text[start]) && start + 1 < text.size() && isLow(text[start + 1])) {
      length = 2;
    }
    return FromUtf16(std::u16string_view(text).substr(start, length));
  }
};
DESCRIBE(DPCharByStringIndex, kShellProviders).Relied(FIELD(dpString)).Relied(FIELD(dpIndex));

/// The size of the amount's last rise; 0 until it first rises. A fall moves the baseline only. A rebuild of the
/// amount's provider keeps the shown value.
class DPBagSodaChange : public DataProviderOf<Int64> {
  REFLECTED(DPBagSodaChange);

  Input<Int64> dataProvider;
  /// -1 until an amount is seen.
  int64_t m_OldValue = -1;

  Ref<Object> Initialize() override {
    if (!dataProvider) return Int64::New(0);
    dataProvider.Provider()->RegisterDoInitialize(this);
    if (const Ptr<Int64> amount = dataProvider.Value()) {
      RegisterChangeEvent(amount);
      m_OldValue = amount->Value();
    }
    return Int64::New(0);
  }
  void Dispose() override {
    if (dataProvider) dataProvider.Provider()->UnRegisterDoInitialize(this);
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (Same(change.obj, dataProvider.Value()) && change.value.Is<int64_t>()) Apply(change.value.int64Value());
  }
  void ReInitializing(Ptr<DataProvider>) override {}
  void ReDoInitializeFrom(Ptr<DataProvider>) override {
    const Ptr<Int64> amount = dataProvider.Value();
    if (!amount || !Result()) return;
    if (m_OldValue == -1) m_OldValue = amount->Value();
    RegisterChangeEvent(amount);
    Apply(amount->Value());
  }

  void Apply(int64_t amount) {
    if (m_OldValue < amount) Publish(amount - m_OldValue);
    m_OldValue = amount;
  }
};
DESCRIBE(DPBagSodaChange, kShellProviders).Field(FIELD(dataProvider));

}  // namespace project
