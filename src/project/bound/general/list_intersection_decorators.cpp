// The values that several lists share, kept up to date change by change.
#include "binding/decorator/decorator.h"
#include "project/common.h"

namespace project {

/// The distinct values that occur in every source list, as copies of its own. It counts each list's values, so that
/// an addition, a deletion or a change of an element costs the same however long the lists are.
template <class T>
class DDListIntersectionBase : public DataDecoratorOf<List<T>, List<T>> {
  REFLECTED(DDListIntersectionBase);

 protected:
  using Key = typename T::ValueType;

  virtual bool ItemValueEqual(Ptr<T> item1, Ptr<T> item2) const = 0;
  // The returned object must be a new one: Append recycles the temporary it passes in here, and
  // Dispose recycles what the result holds.
  virtual Ref<T> GetItemClone(Ptr<T> item) const = 0;
  virtual Ref<T> GetItemRefClone(const Reference& reference) const = 0;

 private:
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(dpLists), "源数据列表数组"); }

  /// A source is relied on once, however often it is entered.
  void GetDataProviderRelied(DataRendering::ProviderList& list) override {
    // Done once, on the first call. A repeated source is blanked, not removed, so [A, B, A]
    // becomes [A, B, empty], and the loops below and in Initialize skip the empty entry.
    if (!m_DpListCleared) {
      for (size_t i = 0; i < dpLists.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
          if (dpLists[j] && Same(dpLists[j], dpLists[i])) dpLists[i] = {};
        }
      }
      m_DpListCleared = true;
    }
    for (const Weak<DataProvider>& source : dpLists) {
      if (source) list.push_back(source);
    }
  }

  Ref<Object> Initialize() override {
    m_Sources.clear();
    m_Members.clear();
    m_InResult.clear();
    for (const Weak<DataProvider>& source : dpLists) {
      if (!source) continue;
      const Ptr<ICollectionList> list = As<ICollectionList>(source->Value());
      // A single source whose value is no list leaves the whole decorator without a value, which
      // is not the same as an empty intersection.
      if (!list) return nullptr;
      m_Sources.push_back({list, {}});
      this->RegisterCollectionEvent(list);
    }
    // Room for as many values again as the lists start with: filled just to its size, a table would be rebuilt, at a
    // cost that grows with the lists, within the first few additions.
    size_t elements = 0;
    for (Source& source : m_Sources) {
      source.counts.reserve(2 * static_cast<size_t>(source.list->Count()));
      elements += static_cast<size_t>(source.list->Count());
    }
    m_Members.reserve(2 * elements);
    // Each Membership stores a position in m_Sources, so counting starts only once every source is
    // in place, and their order must then stay fixed until the next Initialize.
    for (size_t i = 0; i < m_Sources.size(); ++i) {
      for (const Ref<Object>& element : *m_Sources[i].list) Enter(i, element);
    }
    Ref<List<T>> result = List<T>::New();
    // Without sources InEvery would hold for every value and there would be no smallest list to
    // read, so the result stays empty.
    if (m_Sources.empty()) return result;
    // A shared value must occur in the shortest list too, so scanning that one is enough. It also
    // sets the starting order: [1, 2, 2, 3] with [3, 2] gives [3, 2].
    const auto smallest = std::ranges::min_element(m_Sources, {}, [](const Source& s) { return s.list->Count(); });
    for (const Ref<Object>& element : *smallest->list) {
      if (const Ptr<T> item = As<T>(element); item && InEvery(item->Value()) && !m_InResult.contains(item->Value())) {
        Append(*result, item);
      }
    }
    return result;
  }

  void Dispose() override {
    if (const Ptr<List<T>> result = this->Result()) {
      for (const Ref<Object>& element : *result) DataProvider::Recycle(element);
      result->Clear();
    }
    m_Sources.clear();
    m_Members.clear();
    m_InResult.clear();
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<T> element = As<T>(item.value.ObjectValue());
    if (!element) return;
    // Two providers may hand out the same list object, so the search goes on past the first match
    // and counts the element for each such source.
    for (size_t i = 0; i < m_Sources.size(); ++i) {
      if (Same(m_Sources[i].list, item.obj)) Enter(i, element);
    }
    OnItemAdded(element->Value());
  }

  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Object> element = item.value.ObjectValue();
    auto member = m_Members.find(element.Get());
    if (member == m_Members.end()) return;
    std::vector<Membership>& places = member->second.places;
    for (size_t i = 0; i < m_Sources.size(); ++i) {
      if (!Same(m_Sources[i].list, item.obj)) continue;
      const auto place = std::ranges::find(places, i, &Membership::source);
      if (place == places.end()) continue;
      // The value that was counted is taken back, not the element's present one, which may differ
      // by now. It is copied because erasing the place ends the reference.
      const Key counted = place->counted;
      Count(i, counted, -1);
      places.erase(place);
      OnItemDel(counted);
    }
    // An element still held at another place, in this list or another, keeps its record and its
    // watch.
    if (places.empty()) {
      this->UnRegisterChangeEvent(element);
      m_Members.erase(member);
    }
  }

  // Moves the element's counts from the old value to the new one at every place before the result
  // is touched, so InEvery sees the final state. If one object sits in both of two lists and goes
  // from 5 to 7, then 5 leaves once its last count is gone and 7 is appended once. A repeated old
  // value in `left` is harmless, since OnItemDel ignores values no longer in the result.
  void OnEachValueChange(const ValueChange& change) override {
    auto member = m_Members.find(change.obj.Get());
    if (member == m_Members.end()) return;
    const Key now = Cast<T>(change.obj)->Value();
    std::vector<Key> left;
    for (Membership& place : member->second.places) {
      if (place.counted == now) continue;
      Count(place.source, place.counted, -1);
      Count(place.source, now, +1);
      left.push_back(std::exchange(place.counted, now));
    }
    for (const Key& value : left) OnItemDel(value);
    if (!left.empty()) OnItemAdded(now);
  }

  struct Source {
    Ref<ICollectionList> list;
    std::unordered_map<Key, int32_t> counts;
  };
  struct Membership {
    size_t source;
    // The value this place adds to its source's counts; it trails the element's own value until
    // OnEachValueChange catches up.
    Key counted;
  };
  struct Member {
    Ref<Object> element;
    std::vector<Membership> places;
  };

  /// Counts an element of a source, and watches it.
  void Enter(size_t source, const Ref<Object>& element) {
    const Ptr<T> item = As<T>(element);
    if (!item) return;
    // One object entered several times shares a single record with one place per entry, so each
    // deletion takes back just one.
    Member& member = m_Members[item.Get()];
    member.element = element;
    member.places.push_back({source, item->Value()});
    Count(source, item->Value(), +1);
    this->RegisterChangeEvent(element);
  }

  void Count(size_t source, const Key& value, int32_t delta) {
    auto& counts = m_Sources[source].counts;
    // A key exists only while its count is positive, which lets InEvery test mere presence. With
    // two 4s in a source, the first deletion leaves 1 and the second erases the key.
    if ((counts[value] += delta) <= 0) counts.erase(value);
  }

  bool InEvery(const Key& value) const {
    return std::ranges::all_of(m_Sources, [&](const Source& s) { return s.counts.contains(value); });
  }

  void Append(List<T>& result, Ptr<T> item) {
    // m_InResult mirrors the result's values, so each addition or removal has to update both.
    m_InResult.insert(item->Value());
    result.AddItem(GetItemClone(item));
  }
  void Append(List<T>& result, const Key& value) {
    const Ref<T> item = T::New(value);
    Append(result, item);
    DataProvider::Recycle(item);
  }

  void OnItemAdded(const Key& value) {
    const Ptr<List<T>> result = this->Result();
    if (result && !m_InResult.contains(value) && InEvery(value)) Append(*result, value);
  }

  // Expects the counts to be lowered already: a value that every source still holds stays. The
  // result holds each value once, so the first match ends the search.
  void OnItemDel(const Key& value) {
    const Ptr<List<T>> result = this->Result();
    if (!result || !m_InResult.contains(value) || InEvery(value)) return;
    m_InResult.erase(value);
    for (int i = 0; i < result->Count(); ++i) {
      const Ref<T> element = Cast<T>(result->GetItem(i));
      if (element->Value() != value) continue;
      result->DelItem(i);
      DataProvider::Recycle(element);
      return;
    }
  }

  std::vector<Weak<DataProvider>> dpLists;
  bool m_DpListCleared = false;
  std::vector<Source> m_Sources;
  std::unordered_map<const Object*, Member> m_Members;
  std::unordered_set<Key> m_InResult;
};

class DDListIntersectionForInt64 : public DDListIntersectionBase<Int64> {
  REFLECTED(DDListIntersectionForInt64);

  bool ItemValueEqual(Ptr<Int64> item1, Ptr<Int64> item2) const override { return item1->Value() == item2->Value(); }
  Ref<Int64> GetItemClone(Ptr<Int64> item) const override { return Int64::New(item->Value()); }
  Ref<Int64> GetItemRefClone(const Reference& reference) const override {
    if (const Ref<Int64> boxed = reference.Int64Value()) return Int64::New(boxed->Value());
    // A plain integer is boxed; a reference holding neither form gives 0.
    return Int64::New(reference.Is<int64_t>() ? reference.int64Value() : 0);
  }
};
DESCRIBE(DDListIntersectionForInt64, "Project.Tarnwick.DataDecorator");

}  // namespace project
