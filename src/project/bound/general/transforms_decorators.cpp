// One value turned into another for display: angles, lengths, characters, day starts and orders.
#include "base/text/text.h"
#include "binding/base/data_binding.h"
#include "orvanta/time/time.h"
#include "project/bound/general/provider_space.h"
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
DESCRIBE(DDProgressToAngle, kProviderSpace).Relied(FIELD(dataProvider)).Field(FIELD(clockwise));

/// In UTF-16 code units, as the tables and the server count.
class DDStringLength : public ComputedDecorator<Int64, String> {
  REFLECTED(DDStringLength);

  Input<String> dataProvider;

  int64_t Compute() override { return Utf16Length(*dataProvider); }
};
DESCRIBE(DDStringLength, kProviderSpace).Relied(FIELD(dataProvider));

/// The start of the day (UTC+8) of a stamp in milliseconds, in seconds.
class DDTimeDayZeroTime : public ComputedDecorator<Int64, Int64> {
  REFLECTED(DDTimeDayZeroTime);

  Input<Int64> dataProvider;

  int64_t Compute() override { return Time::GetZeroTime(*dataProvider / 1000); }
  // Each stamp in turn, as the frame's changes carried it.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override {
    Publish(Time::GetZeroTime(change.value.int64Value() / 1000));
  }
};
DESCRIBE(DDTimeDayZeroTime, kProviderSpace).Relied(FIELD(dataProvider));

/// The source's numbers, largest first. It holds copies of its own, one for each time the source holds an element,
/// which follow their sources' values: the source list keeps its elements, and this one recycles only what it made.
class DPListByDescendingSort : public DataDecoratorOf<List<Int64>, List<Int64>> {
  REFLECTED(DPListByDescendingSort);

  using Copies = OrderedMap<Ref<Object>, std::vector<Ref<Int64>>>;

  Input<List<Int64>> listDataProvider;
  /// By source element, in the order the source holds it.
  Copies m_Copies;

  Ref<Object> Initialize() override {
    Watch(listDataProvider);
    WatchItems(listDataProvider.Provider());
    Ref<List<Int64>> result = List<Int64>::New();
    Sync(*result);
    return result;
  }
  /// A number that changes only reorders; a change of the source list itself makes the list anew.
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (Same(obj, listDataProvider.Value())) return ReDoInitialize();
    Sync(*Result());
  }
  void OnItemAdd() override { Sync(*Result()); }
  void OnItemDeleted() override { Sync(*Result()); }
  void Dispose() override {
    for (const auto& [source, copies] : std::exchange(m_Copies, {})) {
      for (const Ref<Int64>& copy : copies) Recycle(copy);
    }
  }

  void Sync(List<Int64>& result) {
    // Watched are exactly the sources in m_Copies.
    Copies former = std::exchange(m_Copies, {});
    std::vector<Ref<Object>> copies;
    for (const Ref<Int64>& number : listDataProvider->Value()) {
      if (!number) continue;
      const Ref<Object> source = number;
      std::vector<Ref<Int64>>* spare = former.Find(source);
      Ref<Int64> copy;
      if (spare && !spare->empty()) {
        copy = spare->front();
        spare->erase(spare->begin());
        copy->SetValue(number->Value());
      } else {
        copy = Int64::New(number->Value());
        if (!spare && !m_Copies.Contains(source)) RegisterChangeEvent(source);
      }
      if (std::vector<Ref<Int64>>* mine = m_Copies.Find(source)) {
        mine->push_back(copy);
      } else {
        m_Copies.Add(source, {copy});
      }
      copies.push_back(copy);
    }
    std::ranges::stable_sort(copies, std::greater{},
                             [](const Ref<Object>& copy) { return ValueOf(Cast<Int64>(copy)); });
    ShareElements(result, copies);
    for (const auto& [source, rest] : former) {
      if (!m_Copies.Contains(source)) UnRegisterChangeEvent(source);
      for (const Ref<Int64>& copy : rest) Recycle(copy);
    }
  }
};
DESCRIBE(DPListByDescendingSort, kProviderSpace).Relied(FIELD(listDataProvider));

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
DESCRIBE(DPCharByStringIndex, kProviderSpace).Relied(FIELD(dpString)).Relied(FIELD(dpIndex));

}  // namespace project
