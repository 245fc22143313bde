/*
 * Derives flags, totals, uids and tids from resource stacks, for other providers to use. StacksIn
 * and ResourceTidIn first turn a loosely typed input into stacks or a tid, and most classes then
 * work out their value in Compute. Counts of the input's stacks are read through Track, whereas
 * the stacks of a container are read directly and followed through an event. DDExtractResourcesUid
 * differs: it keeps its list up to date item by item. Questions about what a tid stands for go to
 * the catalogue from ResourceManager::ExternalAction(), and without a catalogue the answer is
 * false or 0.
 */
#include "binding/decorator/decorator.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"

namespace binding {
namespace {

/// The stack, or the stacks of the list; nothing for a value of another class.
std::optional<ResourceArray> StacksIn(Ptr<Object> value) {
  if (Ptr<Resource> stack = As<Resource>(value)) return ResourceArray{stack};
  // Nothing is not the same as an empty array. Stacks() throws on nothing but accepts an empty
  // list, and DDAssertResourceEnough answers false for nothing, yet true for an empty list if the
  // container exists.
  if (!Is<ICollectionList>(value)) return std::nullopt;
  ResourceArray stacks;
  for (const Ref<Object>& element : Cast<ICollectionList>(value)) {
    // Null entries are left out, so an index in the result need not match the index in the list.
    if (element) stacks.push_back(Cast<Resource>(element));
  }
  return stacks;
}

/// A stack's tid, or the tid itself.
Tid ResourceTidIn(Ptr<Object> value) {
  // The stack is tried first; whatever is not a stack must be an Int64, because the result of the
  // cast is dereferenced.
  Ptr<Resource> stack = As<Resource>(value);
  return stack ? stack->Tid() : Cast<Int64>(value)->Value();
}

// The resource may be given as a stack or as a bare tid. Without a catalogue nothing is of any
// type.
bool IsOfResourceType(Ptr<Object> resource, Tid resourceType) {
  const auto catalogue = ResourceManager::ExternalAction();
  return catalogue && catalogue->IsResourceType(ResourceTidIn(resource), resourceType);
}

/// A decorator of the stack or stacks in `dataProvider`.
template <class T>
class StacksDecorator : public ComputedDecorator<T, Resource, List<Resource>> {
  REFLECTED(StacksDecorator);

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }

 protected:
  // For subclasses that can't give a value without stacks. Those that can must call StacksIn
  // themselves, as DDAssertResourceEnough does.
  ResourceArray Stacks() const {
    std::optional<ResourceArray> stacks = StacksIn(dataProvider.Value());
    if (!stacks) throw Error(Format("{0}: dataProvider gives neither a resource nor a list of them", *this));
    return *stacks;
  }
  // Reads the Count member through Track instead of calling Count(), which ties the decorator to
  // that member. The explicit this-> is needed because Track comes from a base that depends on T.
  int64_t TrackedCount(const Resource& stack) { return this->Track(stack.Members().Count)->Value(); }

  Input<> dataProvider;
};

}  // namespace

/// Whether one container holds enough of each needed stack.
class DDAssertResourceEnough : public StacksDecorator<Boolean> {
  REFLECTED(DDAssertResourceEnough);

  // Looked up by tid at each Compute, so no reference to the container is held between two
  // computations.
  Tid resourceContainer = 0;

  void Subscribe() override {
    // Needed because Holds reads the container's stacks without Track, so their changes reach this
    // class only through the event.
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
  }
  /// Only a change of a needed tid in the watched container asks again.
  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> changed, int64_t, int64_t) {
    if (containerTid != resourceContainer) return;
    // With needs of tids 10 and 20, a change of 30 ends here and a change of 20 goes on to
    // Refresh. A null stack matches no need and ends here too. If the input gives no stacks at
    // all, the filter is skipped and the value is refreshed.
    if (const std::optional<ResourceArray> needs = StacksIn(dataProvider.Value())) {
      const auto needed = [&](const Ref<Resource>& need) { return changed && need->Tid() == changed->Tid(); };
      if (!std::ranges::any_of(*needs, needed)) return;
    }
    Refresh();
  }

  bool Compute() override {
    const std::optional<ResourceArray> needs = StacksIn(dataProvider.Value());
    const Ref<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(resourceContainer);
    bool enough = needs && container;
    for (const Ref<Resource>& need : needs.value_or(ResourceArray())) {
      // The count is read before the test of enough, and the loop never breaks off, so every need
      // is tracked even after one has failed. Stopping early would leave the later counts
      // untracked.
      const int64_t count = TrackedCount(*need);
      enough = enough && Holds(*container, need->Tid(), count);
    }
    return enough;
  }
  /// An empty container meets no need, not even one of 0.
  static bool Holds(const ResourceContainer& container, Tid tid, int64_t count) {
    // Stacks of the same tid add up: for a need of 5, stacks of 3 and 4 give 3, then 7, and the
    // second one settles it. The comparison sits inside the loop, so a need of 0 is met at the
    // first stack, whatever its tid.
    int64_t held = 0;
    for (const Ref<Resource>& stack : container.Resources()) {
      if (stack->Tid() == tid) held += stack->Count();
      if (held >= count) return true;
    }
    return false;
  }
};
DESCRIBE(DDAssertResourceEnough, "Tarnwick.DataDecorator")
    .Field(FIELD(resourceContainer), ResourceContainerTidAttribute{});

/// Whether a resource needs a vessel to be carried.
class DDAssertResourceRequireContainerHold : public ComputedDecorator<Boolean, Resource, Int64> {
  REFLECTED(DDAssertResourceRequireContainerHold);

  Input<> dataProvider;

  // False means either that no vessel is needed or that there is no catalogue to ask.
  bool Compute() override {
    const auto catalogue = ResourceManager::ExternalAction();
    return catalogue && catalogue->RequireContainerHold(ResourceTidIn(dataProvider.Value()));
  }
};
DESCRIBE(DDAssertResourceRequireContainerHold, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

// The type to test against comes from a provider, so it can change along with the data.
class DDAssertResourceType : public ComputedDecorator<Boolean, Resource, Int64> {
  REFLECTED(DDAssertResourceType);

  Input<> dataProvider;
  Input<Int64> typeDataProvider;

  bool Compute() override { return IsOfResourceType(dataProvider.Value(), *typeDataProvider); }
};
DESCRIBE(DDAssertResourceType, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Relied(FIELD(typeDataProvider));

// The same test against a type fixed in a field instead of one read from a provider.
class DDAssertResourceTypeByCustom : public ComputedDecorator<Boolean, Resource, Int64> {
  REFLECTED(DDAssertResourceTypeByCustom);

  Input<> dataProvider;
  Tid resourceTypeTid = 0;

  bool Compute() override { return IsOfResourceType(dataProvider.Value(), resourceTypeTid); }
};
DESCRIBE(DDAssertResourceTypeByCustom, "Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(resourceTypeTid));

class DDCalcResourceCount : public StacksDecorator<Int64> {
  REFLECTED(DDCalcResourceCount);

  int64_t Compute() override {
    int64_t total = 0;
    // Each negative count is taken as 0 before it is added: counts of 5, -2 and 3 give 8, not 6.
    // An empty list gives 0.
    for (const Ref<Resource>& stack : Stacks()) total += std::max<int64_t>(TrackedCount(*stack), 0);
    return total;
  }
};
DESCRIBE(DDCalcResourceCount, "Tarnwick.DataDecorator");

/// How much of a liquid the vessels hold.
class DDCalcResourceCountForRequireContainerResource : public StacksDecorator<Int64> {
  REFLECTED(DDCalcResourceCountForRequireContainerResource);

  Input<> resourceDataProvider;

  int64_t Compute() override {
    const auto catalogue = ResourceManager::ExternalAction();
    // Returns before either input is read, so without a catalogue an unusable input raises no
    // error.
    if (!catalogue) return 0;
    const Tid liquid = ResourceTidIn(resourceDataProvider.Value());
    int64_t total = 0;
    for (const Ref<Resource>& vessel : Stacks()) {
      // What a vessel holds is kept in its extra map, under ids that the catalogue names: one
      // entry for the tid of the content, one for its amount. The map and the entry are both
      // tracked.
      const auto extra = [&](int64_t id) {
        return ValueOf(Cast<Int64>(Track(Track(vessel->ExtraMap())->GetItem(id))));
      };
      // The amount is read only for a vessel whose content matches. The tid entry of every vessel
      // is tracked, so one that doesn't match now is still followed.
      if (extra(catalogue->GetExtraTidByContainerResourceTid()) != liquid) continue;
      total += extra(catalogue->GetExtraTidByContainerResourceCount());
    }
    // Only the sum is kept from going below 0, not each amount: 5 and -2 give 3, while -2 alone
    // gives 0.
    return std::max<int64_t>(total, 0);
  }
};
DESCRIBE(DDCalcResourceCountForRequireContainerResource, "Tarnwick.DataDecorator").Relied(FIELD(resourceDataProvider));

/// One uid for each stack, each uid once; a stack that arrives later puts its uid at the end, wherever it stands in the
/// list.
class DDExtractResourcesUid : public DataDecoratorOf<List<Int64>, List<Resource>> {
  REFLECTED(DDExtractResourcesUid);

  Input<ICollectionList> dataProvider;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    // Notes from an earlier run would refer to elements of the former list.
    m_UidOf.Clear();
    std::vector<int64_t> uids;
    for (const Ref<Object>& element : dataProvider.Value()) uids.push_back(Note(element));
    return List<Int64>::New(uids);
  }
  void Dispose() override {
    // The Int64 objects were made by this class, so it also recycles them.
    RecycleElements(Result());
    m_UidOf.Clear();
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    if (!dataProvider->Contains(item.Element())) return;  // gone again, and perhaps recycled
    // The uid is noted even if the result already has it, so that the element's deletion can be
    // resolved later.
    const int64_t uid = Note(item.Element());
    if (Result()->GetItemIndexByValue(uid) < 0) Result()->AddItem(Int64::New(uid));
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    // The uid comes from the note and is not read from the element. No note means that the arrival
    // was never taken in, so there is nothing to remove.
    const int64_t* uid = m_UidOf.Find(item.Element());
    if (!uid) return;
    Recycle(Result()->DelItem(Result()->GetItemIndexByValue(*uid)));
    // An element put back before this event is heard keeps its note for its next deletion.
    if (!dataProvider->Contains(item.Element())) m_UidOf.Remove(item.Element());
  }

  int64_t Note(const Ref<Object>& element) {
    const Ptr<Resource> stack = Cast<Resource>(element);
    // A null element counts as uid 0.
    const int64_t uid = stack ? stack->Uid() : 0;
    m_UidOf.Set(element, uid);
    return uid;
  }

  /// A stack that has left the list may be recycled, and have lost its uid, before its event is heard.
  OrderedMap<Ref<Object>, int64_t> m_UidOf;
};
DESCRIBE(DDExtractResourcesUid, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

namespace {

/// Totals by tid or by uid, without the empty ones.
template <int64_t (Resource::*Key)() const>
class DDExtractResourcesCount : public StacksDecorator<Dictionary<int64_t, Int64>> {
  REFLECTED(DDExtractResourcesCount);

  // Narrows the declared source to a list, although Stacks() could also read a single stack.
  Types SourceType() const override { return TypesOf<List<Resource>>(); }
  CountMap Compute() override {
    CountMap totals;
    for (const Ref<Resource>& stack : Stacks()) {
      // Counts of 4, 0 and 3 for tid 10 and of 0 for tid 20 give one entry, 10 with 7. The count
      // is tracked before it is tested, so a stack left out now is still followed.
      if (const int64_t count = TrackedCount(*stack); count > 0) totals[(*stack.*Key)()] += count;
    }
    return totals;
  }
};

// The getter is a template argument, so one class body serves both the tid and the uid.
template <int64_t (Resource::*Key)() const>
class DDExtractResourceKey : public ComputedDecorator<Int64, Resource> {
  REFLECTED(DDExtractResourceKey);

  Input<Resource> dataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }
  // The input must hold a stack, since it is dereferenced. The outer parentheses are required, as
  // a call binds tighter than the member pointer operator.
  int64_t Compute() override { return (*dataProvider.Value().*Key)(); }
};

ON_LOAD(ResourceDecorators) {
  DescribeDecorator<DDExtractResourcesCount<&Resource::Tid>>("DDExtractResourcesTidCount");
  DescribeDecorator<DDExtractResourcesCount<&Resource::Uid>>("DDExtractResourcesUidCount");
  DescribeDecorator<DDExtractResourceKey<&Resource::Tid>>("DDExtractResourceTid");
  DescribeDecorator<DDExtractResourceKey<&Resource::Uid>>("DDExtractResourceUid");
}

}  // namespace
}  // namespace binding
