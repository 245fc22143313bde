// Lists and texts turned into each other for the screens.
#include "base/text/text.h"
#include "project/bound/general/provider_space.h"

namespace project {

/// How many elements of the first list occur in the second, by value; repeats in the first count each time.
class DPListIntersectCount : public DataProviderOf<Int64> {
  REFLECTED(DPListIntersectCount);

  Input<ICollectionList> list1DataProvider;
  Input<ICollectionList> list2DataProvider;

  Ref<Object> Initialize() override {
    WatchItems(list1DataProvider.Provider());
    WatchItems(list2DataProvider.Provider());
    return Int64::New(Calc(*list1DataProvider.Value(), *list2DataProvider.Value()));
  }
  // Each element that comes or goes moves the count by the equal elements of the other list, one event at a time.
  void OnEachItemAdd(const ItemEvent& item) override { Move(item, +1); }
  void OnEachItemDeleted(const ItemEvent& item) override { Move(item, -1); }
  void Move(const ItemEvent& item, int64_t sign) {
    const Ptr<Int64> count = Result();
    const Ptr<ICollectionList> other =
        Same(item.obj, list1DataProvider.Value()) ? list2DataProvider.Value() : list1DataProvider.Value();
    if (!count || !other) return;
    const Ref<Object> element = item.Element();
    int64_t equal = 0;
    for (const Ref<Object>& each : other->Value()) equal += element && each && element->Equals(each);
    count->SetValue(count->Value() + sign * equal);
  }

 public:
  static int64_t Calc(const ICollectionList& list1, const ICollectionList& list2) {
    const std::vector<Ref<Object>> others = list2.Value();
    int64_t count = 0;
    for (const Ref<Object>& element : list1.Value()) {
      if (std::ranges::any_of(others,
                              [&](const Ref<Object>& other) { return element && other && element->Equals(other); }))
        ++count;
    }
    return count;
  }
};
DESCRIBE(DPListIntersectCount, kProviderSpace)
    .Menu("数据提供器/列表-两列表相交数量")
    .Relied(FIELD(list1DataProvider), "列表1数据提供器")
    .Relied(FIELD(list2DataProvider), "列表2数据提供器");

/// The list's elements as text, with the separator between them. A change of the separator alone shows at the next
/// change of the list.
class DPStringByList : public DataProviderOf<String> {
  REFLECTED(DPStringByList);

  Input<String> dpSeparateText;
  Input<ICollectionList> dpList;

  Ref<Object> Initialize() override {
    Watch(dpList);
    return String::New(BuildText());
  }
  void OnValueChange() override { Publish(BuildText()); }

  std::string BuildText() const {
    const std::string separator = *dpSeparateText;
    std::string text;
    for (bool first = true; const Ref<Object>& element : dpList->Value()) {
      if (!std::exchange(first, false)) text += separator;
      text += ToText(element);
    }
    return text;
  }
};
DESCRIBE(DPStringByList, kProviderSpace)
    .Menu("数据提供器/根据列表元素生成字符串")
    .Relied(FIELD(dpSeparateText), "分隔符文本")
    .Relied(FIELD(dpList), "列表");

/// The texts of a list, one after another; elements that are not texts are passed over.
class DPStringListToString : public ComputedProvider<String> {
  REFLECTED(DPStringListToString);

  Input<ICollectionList> dpStrList;

  std::string Compute() override {
    std::string text;
    for (const Ref<Object>& element : dpStrList->Value()) {
      if (const Ptr<String> part = As<String>(element)) text += part->Value();
    }
    return text;
  }
};
DESCRIBE(DPStringListToString, kProviderSpace)
    .Menu("数据提供器/字符串列表合并为字符串")
    .Relied(FIELD(dpStrList), "字符串列表");

/// A text split into what a reader takes for single characters. The elements are kept and rewritten in place.
class DPStringToStringList : public ComputedProvider<List<String>> {
  REFLECTED(DPStringToStringList);

  bool OwnsElements() const override { return true; }
  bool TrimsAfterWriting() const override { return true; }

  Input<String> dpString;

  std::vector<std::string> Compute() override {
    const std::string& text = dpString->Value();
    std::vector<std::string> characters;
    for (const std::string_view character : Graphemes(text)) characters.emplace_back(character);
    return characters;
  }
};
DESCRIBE(DPStringToStringList, kProviderSpace)
    .Menu("数据提供器/字符串拆分为字符串列表")
    .Relied(FIELD(dpString), "字符串");

/// "1920x1080". A change makes a new value object.
class DPVector2ToString : public ComputedProvider<String> {
  REFLECTED(DPVector2ToString);

  Input<Vector2Int> dataProvider;

  bool RebuildsOnChange() const override { return true; }
  std::string Compute() override {
    const Vec2i vector = *dataProvider;
    return Format("{0}x{1}", vector.x, vector.y);
  }
};
DESCRIBE(DPVector2ToString, kProviderSpace)
    .Menu("数据提供器/二维向量-转换成字符串模式")
    .Relied(FIELD(dataProvider), "目标数据提供器");

}  // namespace project
