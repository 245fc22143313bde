/*
 * Picks one element out of a list and offers it as a value; the classes differ in where the
 * position comes from: set from outside, a fixed field, another provider's number or a random
 * draw. They share CurrentElement, which asks the virtual Index() for the position, so the
 * position has to be settled before the element is read. Where the position can change,
 * IndexChangeEvent is raised between those two steps, and DPListElementIndex turns that event into
 * a number that others can follow.
 */
#include "binding/provider/list/list_element.h"

#include "base/system/random.h"
#include "binding/base/borrowing_provider.h"
#include "binding/base/value_types.h"

namespace binding {

DESCRIBE(DPListElementInterface, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "目标列表数据提供器");
DESCRIBE(DPListElementBase, "Tarnwick.DataProvider");

// A provider without a list gives nothing; the check against Type() is reached only once there is
// a list to read from.
Ref<Object> DPListElementInterface::CurrentElement() const {
  Ptr<ICollectionList> list = As<ICollectionList>(ProvidedValue(dataProvider));
  return list ? RequireValueType(list->GetItem(Index()), Type()) : nullptr;
}

// Has no position until SetIndex is called: up to then Index() is -1, which lies outside any list.
class AssignedListElement : public BorrowingProvider<DPListElementBase> {
  REFLECTED(AssignedListElement);

  int32_t Index() const override { return m_Index; }
  // The index is stored before the event, since a listener such as DPListElementIndex calls
  // Index() from its handler and would otherwise publish the old position. During the event the
  // value is still the earlier element. Assigning the same index again is not skipped, so it also
  // picks up another element that has come to that position.
  void SetIndex(int32_t index) override {
    m_Index = index;
    IndexChangeEvent.Raise();
    Borrow(CurrentElement());
  }

  int32_t m_Index = -1;
};

/// Stays at its position, whichever element comes to be there.
class PositionedListElement : public DPListElementInterface {
  REFLECTED(PositionedListElement);

 protected:
  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    return CurrentElement();
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (item.key.int32Value() >= Index()) ReDoInitialize();
  }
  // A removal moves the later elements up by one, so it matters at or before this position and not
  // after it. With Index() at 3, removing 1 brings the former element 4 to 3 and the value is read
  // again; removing 5 changes nothing here.
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (item.key.int32Value() <= Index()) ReDoInitialize();
  }
};

class DPListElementByCustomIndexBase : public PositionedListElement {
  REFLECTED(DPListElementByCustomIndexBase);

  int32_t index = 0;

  // Does not raise IndexChangeEvent, as nothing in this class changes the index.
  int32_t Index() const override { return index; }
};
DESCRIBE(DPListElementByCustomIndexBase, "Tarnwick.DataProvider").Field(FIELD(index), "子项索引");

class DPListElementByCustomIndexForDataProviderBase : public PositionedListElement {
  REFLECTED(DPListElementByCustomIndexForDataProviderBase);

  Input<Int64> indexDataProvider;

  // Without an index value the position is 0, the first element. The number is narrowed to 32
  // bits, so it has to fit an int32_t.
  int32_t Index() const override { return static_cast<int32_t>(indexDataProvider.Or(0)); }
  Ref<Object> Initialize() override {
    // The base watches only the list's items; a change of the number is heard through this watch
    // and arrives in OnValueChange.
    Watch(indexDataProvider);
    return PositionedListElement::Initialize();
  }
  void OnValueChange() override {
    // Index() reads the input directly, so listeners get the new position although the element is
    // only read again in the next step.
    IndexChangeEvent.Raise();
    ReDoInitialize();
  }
};
DESCRIBE(DPListElementByCustomIndexForDataProviderBase, "Tarnwick.DataProvider")
    .Relied(FIELD(indexDataProvider), "列表的索引");

/// Draws an element, and draws again whenever the state turns true.
class DPListElementByRandomBase : public DPListElementInterface {
  REFLECTED(DPListElementByRandomBase);

  bool allowRepeat = true;
  Input<Boolean> stateDataProvider;

  int32_t Index() const override { return m_Index; }

  // The first draw happens whatever the state is. Only the state is watched, so adding or removing
  // elements brings no new draw.
  Ref<Object> Initialize() override {
    Watch(stateDataProvider);
    const int count = dataProvider->Count();
    if (count == 0) {
      // A draw from an empty list forgets the last value, so the next draw leaves nothing out.
      m_LastValue = {};
      return nullptr;
    }
    m_Index = Draw(count);
    IndexChangeEvent.Raise();
    Ref<Object> element = CurrentElement();
    // Written after Draw, which needs the value of the draw before. It is kept as a value and not
    // as an index, so that it can still be found when the list has changed order in between.
    if (!allowRepeat) m_LastValue = element ? element->GetValue() : Any();
    return element;
  }
  // A turn to false keeps the element already drawn.
  void OnValueChange() override {
    if (*stateDataProvider) ReDoInitialize();
  }

  /// By a generator of its own, seeded with the local clock: the draws of one tick are alike.
  int32_t Draw(int count) const {
    // A single element is never left out, or there would be nothing to draw. Only the one position
    // that the lookup returns is left out, so an equal value elsewhere in the list can still come
    // next.
    const int excluded = count > 1 && m_LastValue.HasValue() ? dataProvider->GetItemIndexByValue(m_LastValue) : -1;
    Random random = Random::SeededByLocalTicks();
    if (excluded < 0) return random.Int32(0, count);
    const int32_t drawn = random.Int32(0, count - 1);
    // Draws from one position fewer and steps over the gap, which needs no second try. With 5
    // elements and position 2 left out, drawn is 0 to 3: 0 and 1 stay, 2 and 3 become 3 and 4.
    return drawn + (drawn >= excluded);
  }

  int32_t m_Index = -1;
  Any m_LastValue;
};
DESCRIBE(DPListElementByRandomBase, "Tarnwick.DataProvider")
    .Field(FIELD(allowRepeat), "允许重复")
    .Relied(FIELD(stateDataProvider), "状态数据提供器");

ON_LOAD(ListElements) {
  // The class is known by the names listed here, which start with DPListElement, and not by its
  // own name in the code.
  DescribeForValueTypes<Typed<AssignedListElement>::For>(
      "Tarnwick.DataProvider.DPListElementFor",
      {"Tarnwick.DataProvider.DPListElement", "Tarnwick.DataProvider.DPListElementForBoolean",
       "Tarnwick.DataProvider.DPListElementForBooleanList", "Tarnwick.DataProvider.DPListElementForDouble",
       "Tarnwick.DataProvider.DPListElementForDoubleList", "Tarnwick.DataProvider.DPListElementForInt64",
       "Tarnwick.DataProvider.DPListElementForInt64BooleanMap", "Tarnwick.DataProvider.DPListElementForInt64DoubleMap",
       "Tarnwick.DataProvider.DPListElementForInt64Int64Map", "Tarnwick.DataProvider.DPListElementForInt64List",
       "Tarnwick.DataProvider.DPListElementForInt64ResourceMap", "Tarnwick.DataProvider.DPListElementForInt64StringMap",
       "Tarnwick.DataProvider.DPListElementForResource", "Tarnwick.DataProvider.DPListElementForResourceList",
       "Tarnwick.DataProvider.DPListElementForString", "Tarnwick.DataProvider.DPListElementForStringList"},
      "数据提供器/ 列表-元素");
  DescribeForValueTypes<Typed<DPListElementByCustomIndexBase>::For>(
      "Tarnwick.DataProvider.DPListElementByCustomIndexFor",
      {"Tarnwick.DataProvider.DPListElementByCustomIndex", "Tarnwick.DataProvider.DPListElementByCustomIndexForBoolean",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForBooleanList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDouble",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDoubleList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64BooleanMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64DoubleMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64Int64Map",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64List",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64ResourceMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForInt64StringMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForResource",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForResourceList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForString",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForStringList"},
      "数据提供器/ 列表-元素-固定索引");
  DescribeForValueTypes<Typed<DPListElementByCustomIndexForDataProviderBase>::For>(
      "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderFor",
      {"Tarnwick.DataProvider.DPListElementByCustomIndexForDataProvider",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForBoolean",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForBooleanList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForDouble",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForDoubleList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64BooleanMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64DoubleMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64Int64Map",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64List",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64ResourceMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForInt64StringMap",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForResource",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForResourceList",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForString",
       "Tarnwick.DataProvider.DPListElementByCustomIndexForDataProviderForStringList"},
      "数据提供器/ 列表-元素-动态索引");
  DescribeForValueTypes<Typed<DPListElementByRandomBase>::For>(
      "Tarnwick.DataProvider.DPListElementByRandomFor",
      {"Tarnwick.DataProvider.DPListElementByRandom", "Tarnwick.DataProvider.DPListElementByRandomForBoolean",
       "Tarnwick.DataProvider.DPListElementByRandomForBooleanList",
       "Tarnwick.DataProvider.DPListElementByRandomForDouble",
       "Tarnwick.DataProvider.DPListElementByRandomForDoubleList",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64BooleanMap",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64DoubleMap",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64Int64Map",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64List",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64ResourceMap",
       "Tarnwick.DataProvider.DPListElementByRandomForInt64StringMap",
       "Tarnwick.DataProvider.DPListElementByRandomForResource",
       "Tarnwick.DataProvider.DPListElementByRandomForResourceList",
       "Tarnwick.DataProvider.DPListElementByRandomForString",
       "Tarnwick.DataProvider.DPListElementByRandomForStringList"},
      "数据提供器/ 列表-元素-随机");
}

/// Hears of its element's position alone, not of the element's own changes.
class DPListElementIndex : public DataProviderOf<Int64> {
  REFLECTED(DPListElementIndex);

  Weak<DPListElementInterface> dataProvider;

  // The event carries no position, so the handler asks Index() again. For an assigned element that
  // has no position yet, the value starts at -1.
  Ref<Object> Initialize() override {
    Listen(dataProvider->IndexChangeEvent, &Self::OnIndexChange);
    return Int64::New(dataProvider->Index());
  }
  /// Writes the element's position into the value in place.
  void OnIndexChange() { Publish(dataProvider->Index()); }
};
DESCRIBE(DPListElementIndex, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 列表-元素索引")
    .Relied(FIELD(dataProvider), "目标列表数据提供器");

}  // namespace binding
