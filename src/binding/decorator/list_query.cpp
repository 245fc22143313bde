#include "binding/decorator/list_linq.h"
#include "engine/scene/instantiate.h"
#include "orvanta/thread/thread_manager.h"

namespace binding {

/// A list that is derived from another, element by element, through authored DDListLinq templates.
///
/// When listening, each element has live copies of the templates, so the result also follows data other than the
/// elements. Copies are costly: they are made over several frames, and kept for reuse. Otherwise the templates
/// themselves are aimed at an element when it arrives and when it changes.
class ListQuery : public DecoratorFrom<ICollectionList> {
  REFLECTED(ListQuery);

 protected:
  /// An element of the source, and what each template makes of it.
  struct Row {
    Ref<Object> element;
    std::vector<Ref<Object>> values;
    /// Made since the last Arrange: it arrives now, rather than changes.
    bool arrived = false;
    /// The element, or what a template made of it, changed since the last Arrange. Never on arrival.
    bool changed = false;
  };

  virtual std::span<const Weak<DDListLinq>> Templates() const = 0;
  /// Brings the result in line with the rows, which are in the source's order.
  virtual void Arrange(List<Object>& result, const std::vector<const Row*>& rows) = 0;

  const TypeInfo& Type() const override { return TypeOf<List<Object>>(); }
  Ref<Object> Initialize() override;

 private:
  struct Item : Row {
    /// False while its creation is put off.
    bool ready = false;
    std::vector<Weak<DDListLinq>> copies;
    /// The element's UnseenEventVersion when it was last evaluated.
    std::optional<int32_t> evaluatedAt;
    /// Listening: the UnseenEventVersion of each of its copies' values then.
    std::vector<int32_t> valuesAt;
  };

  void OnCreated() override;
  void OnDestroyed() override;
  void Dispose() override;
  void OnValueChange() override { Refresh(); }
  void ReDoInitializeFrom(Ptr<DataProvider> source) override { ReliesOn(source) ? DoInitialize() : Refresh(); }
  void ReInitializingEnd(Ptr<DataProvider> source) override {
    if (!ReliesOn(source) && !source->Value()) Refresh();
  }

  void Refresh();
  void Update(List<Object>& result);
  void Admit(const Ref<Object>& element);
  void Create(Item& item);
  void Evaluate(Item& item);
  void SetValues(Item& item, std::vector<Ref<Object>> values);
  void Dismiss(Item& item);
  Ptr<DDListLinq> CreateLinq(const Weak<DDListLinq>& original);

  Input<ICollectionList> dataProvider;
  bool listeningFilter = false;

  OrderedMap<Ref<Object>, Item> m_ItemMap;
  /// The idle copies of each template.
  OrderedMap<Weak<DDListLinq>, std::vector<Weak<DDListLinq>>> m_LinqMap;
  Weak<SceneObject> m_Root;
  ReadTracker m_Tracker;
  /// Aiming a copy makes it notify us.
  bool m_Busy = false;
};
DESCRIBE(ListQuery, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Field(FIELD(listeningFilter));

void ListQuery::OnCreated() {
  for (const Weak<DDListLinq>& original : Templates()) {
    if (listeningFilter && original && !Owner()->IsWithin(original->Owner())) original->Owner()->SetActive(false);
  }
  DataDecorator::OnCreated();
}

void ListQuery::OnDestroyed() {
  DataDecorator::OnDestroyed();
  Destroy(m_Root);
}

Ref<Object> ListQuery::Initialize() {
  if (Templates().empty()) return dataProvider.Value();
  for (const Weak<DDListLinq>& original : Templates()) {
    // A copy of such an object would hold another query, which would copy it again.
    if (!original || (listeningFilter && Owner()->IsWithin(original->Owner()))) {
      throw Error(Format("{0} needs each of its templates, on an object of its own", *this));
    }
  }
  Watch(dataProvider);
  Ref<List<Object>> result = List<Object>::New();
  Update(*result);
  return result;
}

void ListQuery::Dispose() {
  ScopedValue busy(m_Busy, true);
  for (auto& [element, item] : m_ItemMap) Dismiss(item);
  m_ItemMap.Clear();
  m_Tracker.Clear();
}

void ListQuery::Refresh() {
  if (CurrentValue() && !m_Busy && dataProvider.Value()) Update(*Cast<List<Object>>(CurrentValue()));
}

void ListQuery::Update(List<Object>& result) {
  ScopedValue busy(m_Busy, true);
  const std::vector<Ref<Object>> elements = dataProvider->Value();
  const std::unordered_set<Ref<Object>> present(elements.begin(), elements.end());
  for (const Ref<Object>& element : m_ItemMap.Keys()) {
    if (present.contains(element)) continue;
    Dismiss(m_ItemMap.At(element));
    m_ItemMap.Remove(element);
  }

  std::vector<const Row*> rows;
  for (const Ref<Object>& element : elements) {
    if (!m_ItemMap.Contains(element)) Admit(element);
    Item& item = m_ItemMap.At(element);
    if (!item.ready) continue;
    Evaluate(item);
    rows.push_back(&item);
  }
  m_Tracker.EndRound(*this);
  Arrange(result, rows);
  for (const Row* row : rows) const_cast<Row*>(row)->arrived = false;
}

void ListQuery::Admit(const Ref<Object>& element) {
  Item& item = m_ItemMap[element];
  item.element = element;
  const bool isFirstFill = !CurrentValue();
  if (isFirstFill && (!listeningFilter || !m_LinqMap[Templates().front()].empty())) return Create(item);

  const auto create = [this, element] {
    Item* waiting = m_ItemMap.Find(element);
    if (!waiting || waiting->ready) return;
    {
      ScopedValue busy(m_Busy, true);
      Create(*waiting);
    }
    Refresh();
  };
  const ProfilerTag tag =
      ProfilerTag::Of(Format("{0}.{1}", GetTypeInfo().Name(), isFirstFill ? "Initialize" : "OnItemAdd"));
  ThreadManager::Instance()->Do(Lifetime(), [] {}, GetScene()->Handle(), create, tag);
}

void ListQuery::Create(Item& item) {
  item.ready = true;
  item.arrived = true;
  if (!listeningFilter) return;
  for (const Weak<DDListLinq>& original : Templates()) {
    Ptr<DDListLinq> copy = item.copies.emplace_back(CreateLinq(original));
    copy->SetTarget(item.element);
    SettleNow([&] { copy->RegisterDoInitialize(this); });
  }
}

void ListQuery::Evaluate(Item& item) {
  const auto versionOf = [](const Ref<Object>& obj) { return obj ? obj->UnseenEventVersion() : 0; };
  m_Tracker.Track(*this, item.element);
  const bool seen = item.evaluatedAt.has_value();
  const int32_t version = versionOf(item.element);
  const bool elementChanged = std::exchange(item.evaluatedAt, version) != version;
  std::vector<Ref<Object>> values;
  if (listeningFilter) {
    std::vector<int32_t> versions;
    for (const Weak<DDListLinq>& copy : item.copies) {
      m_Tracker.Track(*this, values.emplace_back(ProvidedValue(copy)));
      versions.push_back(versionOf(values.back()));
    }
    const bool valuesChanged =
        !std::ranges::equal(values, item.values, [](const auto& a, const auto& b) { return Same(a, b); }) ||
        versions != item.valuesAt;
    item.valuesAt = std::move(versions);
    item.changed = seen && (elementChanged || valuesChanged);
  } else {
    item.changed = seen && elementChanged;
    if (!elementChanged) return;
    for (const Weak<DDListLinq>& original : Templates()) {
      original->SetTarget(nullptr);  // so that its chain starts afresh even for the same element
      original->SetTarget(item.element);
      SettleNow([&] { values.push_back(original->Value()); });
    }
  }
  SetValues(item, std::move(values));
}

void ListQuery::SetValues(Item& item, std::vector<Ref<Object>> values) {
  // A template recycles its value when it moves on.
  for (const Ref<Object>& value : values) AddRecycleReference(value);
  for (const Ref<Object>& value : std::exchange(item.values, std::move(values))) RemoveRecycleReference(value);
}

void ListQuery::Dismiss(Item& item) {
  SetValues(item, {});
  for (size_t i = 0; i < item.copies.size(); ++i) {
    const Weak<DDListLinq> copy = item.copies[i];
    if (!copy) continue;
    m_LinqMap[Templates()[i]].push_back(copy);
    copy->Owner()->SetActive(false);
    copy->UnRegisterDoInitialize(this);
    copy->SetTarget(nullptr);
  }
}

Ptr<DDListLinq> ListQuery::CreateLinq(const Weak<DDListLinq>& original) {
  std::vector<Weak<DDListLinq>>& idle = m_LinqMap[original];
  if (idle.empty()) {
    if (!m_Root) {
      m_Root = SceneObject::Create("LinqRoot", Owner());
      m_Root->SetSiblingIndex(0);
    }
    idle.push_back(Cast<DDListLinq>(InstantiateWith(original, m_Root)));
  }
  Ptr<DDListLinq> copy = idle.back();
  idle.pop_back();
  copy->Owner()->SetActive(true);
  return copy;
}

/// What the selector makes of each element.
class DDListSelect : public ListQuery {
  REFLECTED(DDListSelect);

  Weak<DDListLinq> selector;

  /// As declared; the value itself is always a list of Object.
  const TypeInfo& Type() const override {
    const TypeInfo* list =
        selector ? TypeRegistry::Find(Format("Orvanta.DataStructure.List<{0}>", selector->Type())) : nullptr;
    return list ? *list : ListQuery::Type();
  }
  Ref<Object> Initialize() override { return selector ? ListQuery::Initialize() : nullptr; }
  std::span<const Weak<DDListLinq>> Templates() const override { return {&selector, 1}; }

  /// In the source's order, a late element too: a deletion from the source removes the entry at the same index, which
  /// would be another element's if arrivals went to the end.
  void Arrange(List<Object>& result, const std::vector<const Row*>& rows) override {
    std::vector<Ref<Object>> selected;
    for (const Row* row : rows) selected.push_back(row->values.front());
    // With no element come or gone, an entry whose value changed is written at its own place, emptied first, so that
    // those who show the list hear of that entry alone and not of every entry after it.
    if (result.Count() == std::ssize(selected) && std::ranges::none_of(rows, &Row::arrived)) {
      for (int index = 0; index < result.Count(); ++index) {
        if (Same(result.GetItem(index), selected[index])) continue;
        result.SetItem(index, nullptr);
        result.SetItem(index, selected[index]);
      }
      return;
    }
    ShareElements(result, selected);
  }
};
DESCRIBE(DDListSelect, "Tarnwick.DataDecorator").Field(FIELD(selector));

/// The elements that pass every filter. Without filters, the source list itself.
class DDListWhere : public ListQuery {
  REFLECTED(DDListWhere);

  std::vector<Weak<DDListLinq>> filters;

  std::span<const Weak<DDListLinq>> Templates() const override { return filters; }

  /// An element that passes as it arrives goes to the end, as the copies of a long source come in over several
  /// frames; one that comes to pass later goes after the nearest earlier element of the source that is held.
  void Arrange(List<Object>& result, const std::vector<const Row*>& rows) override {
    const auto passes = [](const Ref<Object>& value) { return ValueOf(Cast<Boolean>(value)); };
    std::unordered_set<Ref<Object>> passing;
    for (const Row* row : rows) {
      if (std::ranges::all_of(row->values, passes)) passing.insert(row->element);
    }
    std::vector<Ref<Object>> kept;
    for (const Ref<Object>& held : result.Value()) {
      if (passing.erase(held)) kept.push_back(held);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!passing.contains(rows[i]->element)) continue;
      auto at = kept.end();
      if (!rows[i]->arrived) {
        at = kept.begin();
        for (size_t j = i; j-- > 0;) {
          const auto earlier =
              std::ranges::find_if(kept, [&](const Ref<Object>& held) { return Same(held, rows[j]->element); });
          if (earlier != kept.end()) {
            at = earlier + 1;
            break;
          }
        }
      }
      kept.insert(at, rows[i]->element);
    }
    // As ShareElements, except that the entries are taken out from the first on: those after the place of one that
    // comes to pass leave in their order, and come back after it in that order.
    std::vector<int> surplus;
    size_t held = 0;
    for (int index = 0; index < result.Count(); ++index) {
      held < kept.size() && Same(result.GetItem(index), kept[held]) ? void(++held) : surplus.push_back(index);
    }
    for (int taken = 0; const int index : surplus) result.DelItem(index - taken++);
    for (; held < kept.size(); ++held) result.AddItem(kept[held]);
  }
};
DESCRIBE(DDListWhere, "Tarnwick.DataDecorator").Field(FIELD(filters));

/// The elements by ascending keys, true before false; of elements of equal value, only one. Without comparers, the
/// source list itself.
class DDListSort : public ListQuery {
  REFLECTED(DDListSort);

  std::vector<Weak<DDListLinq>> comparers;

  std::span<const Weak<DDListLinq>> Templates() const override { return comparers; }

  void Arrange(List<Object>& result, const std::vector<const Row*>& rows) override {
    std::unordered_map<Ref<Object>, std::vector<int64_t>> keys;
    for (const Row* row : rows) {
      auto [entry, added] = keys.try_emplace(row->element);
      if (added) std::ranges::transform(row->values, std::back_inserter(entry->second), &GetSorting);
    }

    std::unordered_set<Ref<Object>> held;
    for (int index = result.Count() - 1; index >= 0; --index) {
      const Ref<Object> element = result.GetItem(index);
      keys.contains(element) ? void(held.insert(element)) : void(result.DelItem(index));
    }
    bool added = false;
    for (const Row* row : rows) {
      if (held.contains(row->element) || result.GetItemIndex(row->element) >= 0) continue;
      result.AddItem(row->element);
      added = true;
    }

    // Every sort is heard as a change of the whole list, even one that moves nothing. A deletion alone is no reason
    // to sort, nor an arrival that is not added.
    const bool initializing = !CurrentValue();
    if (!initializing && !added && std::ranges::none_of(rows, &Row::changed)) return;
    const auto isBefore = [&](const Ref<Object>& a, const Ref<Object>& b) { return keys.at(a) < keys.at(b); };
    result.Sort([&](const Ref<Object>& a, const Ref<Object>& b) { return isBefore(b, a) - isBefore(a, b); });
  }

  static int64_t GetSorting(const Ref<Object>& value) {
    if (Ref<Boolean> flag = As<Boolean>(value)) return flag->Value() ? -1 : 1;
    return ValueOf(As<Int64>(value));
  }
};
DESCRIBE(DDListSort, "Tarnwick.DataDecorator").Field(FIELD(comparers));

}  // namespace binding
