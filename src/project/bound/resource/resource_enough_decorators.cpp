// Whether the player, or some containers, hold what a screen asks for. They follow the inventory without rebuilding:
// a count change, a new stack and a removed one in any container they count, and a change of a currency they need.
#include "binding/base/data_provider_of.h"
#include "engine/frame/application.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/resource/resource_count_for_player.h"
#include "rules/table/container.schema.h"

namespace project {

class ResourceEnoughBase;

/// The decorators by the tids that they need, so that a change in the inventory reaches only those it concerns: a
/// screen may hold hundreds, each for another resource. It hears the inventory while any decorator is in and holds
/// nothing but them, so a fresh start has nothing of it to drop. Main thread only.
class EnoughRoutes final : public RefCounted {
 public:
  /// Replaces what the decorator joined before. No tids: it hears every resource.
  static void Join(ResourceEnoughBase& decorator, std::optional<std::vector<Tid>> tids);
  static void Leave(ResourceEnoughBase& decorator);

 private:
  using Members = std::vector<Weak<ResourceEnoughBase>>;

  static Ref<EnoughRoutes>& Current();
  void Subscribe();
  /// From another thread, the change waits for the main thread.
  template <class Tell>
  void Route(Tid resourceTid, Tell tell);
  static void TellEach(const Members& members, const auto& tell);

  std::unordered_map<Tid, Members> m_ByTid;
  Members m_Everything;
  std::vector<Subscription> m_Subscriptions;
};

/// The requirements are a resource, or a list of them: a tid and a count each.
class ResourceEnoughBase : public DecoratorFrom<List<Resource>, Resource> {
  REFLECTED(ResourceEnoughBase);

 protected:
  Input<> dataProvider;

  virtual Ref<Object> NewValue() = 0;
  virtual void Evaluate() = 0;
  /// Whether a change in this container can matter.
  virtual bool Counts(Tid containerTid) const = 0;
  virtual bool HearsCurrencies() const { return false; }

  bool DeclaresResource() const { return dataProvider && dataProvider.Provider()->Type() == TypeOf<Resource>(); }
  bool DeclaresList() const { return dataProvider && dataProvider.Provider()->Type() == TypeOf<List<Resource>>(); }

  Ref<Object> Initialize() override {
    if (DeclaresResource()) {
      RegisterChangeEvent(Cast<Resource>(dataProvider.Value())->Members().Count);
    } else if (DeclaresList()) {
      const Ptr<ICollectionList> list = Cast<ICollectionList>(dataProvider.Value());
      for (const Ref<Object>& element : *list) RegisterChangeEvent(Cast<Resource>(element)->Members().Count);
      RegisterCollectionEvent(list);
    }
    EnoughRoutes::Join(*this, NeededTids());
    m_Value = NewValue();
    Evaluate();
    return m_Value;
  }
  void Dispose() override { m_Value = nullptr; }
  void UnRegisterEvent() override {
    EnoughRoutes::Leave(*this);
    DecoratorFrom::UnRegisterEvent();
  }

  void OnValueChange() override { Evaluate(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    EnoughRoutes::Join(*this, NeededTids());
    Evaluate();
    RegisterChangeEvent(GetResource(item.value)->Members().Count);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    EnoughRoutes::Join(*this, NeededTids());
    Evaluate();
    UnRegisterChangeEvent(GetResource(item.value)->Members().Count);
  }

  Ptr<Object> Value_() const { return m_Value; }

 private:
  friend class EnoughRoutes;

  /// Additions and deletions come here too, from and to 0.
  void OnResourceChanged(Tid containerTid, Ptr<Resource> stack) {
    if (Needs(stack->Tid()) && Counts(containerTid)) Evaluate();
  }
  void OnCurrencyCountChange(Tid currencyTid) {
    if (HearsCurrencies() && Needs(currencyTid)) Evaluate();
  }

  /// None when every resource can matter.
  std::optional<std::vector<Tid>> NeededTids() const {
    if (DeclaresResource()) return std::vector<Tid>{Cast<Resource>(dataProvider.Value())->Tid()};
    if (!DeclaresList()) return std::nullopt;
    std::vector<Tid> tids;
    for (const Ref<Object>& element : *Cast<ICollectionList>(dataProvider.Value())) {
      const Tid tid = Cast<Resource>(element)->Tid();
      if (std::ranges::find(tids, tid) == tids.end()) tids.push_back(tid);
    }
    return tids;
  }

  /// The tid filter: by the declared type of the requirements.
  bool Needs(Tid resourceTid) const {
    if (DeclaresResource()) return Cast<Resource>(dataProvider.Value())->Tid() == resourceTid;
    if (!DeclaresList()) return true;
    for (const Ref<Object>& element : *Cast<ICollectionList>(dataProvider.Value())) {
      if (Cast<Resource>(element)->Tid() == resourceTid) return true;
    }
    return false;
  }

  Ref<Object> m_Value;
  /// What it joined the routes with: none for every resource.
  std::optional<std::vector<Tid>> m_Routed;
  bool m_InRoutes = false;
};
DESCRIBE(ResourceEnoughBase, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider), "需要的资源数据提供器");

Ref<EnoughRoutes>& EnoughRoutes::Current() {
  [[clang::no_destroy]] static Ref<EnoughRoutes> current;
  return current;
}

void EnoughRoutes::Join(ResourceEnoughBase& decorator, std::optional<std::vector<Tid>> tids) {
  Leave(decorator);
  Ref<EnoughRoutes>& routes = Current();
  if (!routes) {
    routes = Make<EnoughRoutes>();
    routes->Subscribe();
  }
  if (tids) {
    for (const Tid tid : *tids) routes->m_ByTid[tid].emplace_back(&decorator);
  } else {
    routes->m_Everything.emplace_back(&decorator);
  }
  decorator.m_Routed = std::move(tids);
  decorator.m_InRoutes = true;
}

void EnoughRoutes::Leave(ResourceEnoughBase& decorator) {
  if (!std::exchange(decorator.m_InRoutes, false)) return;
  Ref<EnoughRoutes>& routes = Current();
  if (!routes) return;
  const auto remove = [&](Members& members) {
    std::erase_if(members, [&](const Weak<ResourceEnoughBase>& member) { return !member || Same(member, &decorator); });
  };
  if (decorator.m_Routed) {
    for (const Tid tid : *decorator.m_Routed) {
      const auto found = routes->m_ByTid.find(tid);
      if (found == routes->m_ByTid.end()) continue;
      remove(found->second);
      if (found->second.empty()) routes->m_ByTid.erase(found);
    }
  } else {
    remove(routes->m_Everything);
  }
  decorator.m_Routed.reset();
  if (routes->m_ByTid.empty() && routes->m_Everything.empty()) routes = nullptr;
}

void EnoughRoutes::Subscribe() {
  using Events = TaskHandleAutoComplete;
  const auto changed = [](Tid container, Ptr<Resource> stack) {
    return [container, stack = Ref<Resource>(stack)](ResourceEnoughBase& decorator) {
      decorator.OnResourceChanged(container, stack);
    };
  };
  m_Subscriptions.push_back(Events::ResourceCountChangedEvent.Subscribe(
      this, [this, changed](Tid container, Ptr<Resource> stack, int64_t, int64_t) {
        Route(stack->Tid(), changed(container, stack));
      }));
  m_Subscriptions.push_back(Events::ResourceAddEvent.Subscribe(
      this, [this, changed](Tid container, Ptr<Resource> stack) { Route(stack->Tid(), changed(container, stack)); }));
  m_Subscriptions.push_back(Events::ResourceDeleteEvent.Subscribe(
      this, [this, changed](Tid container, Ptr<Resource> stack) { Route(stack->Tid(), changed(container, stack)); }));
  m_Subscriptions.push_back(Events::CurrencyCountChangedEvent.Subscribe(this, [this](Tid container, int64_t, int64_t) {
    const auto row = ResourceContainerTable::Get(container);
    if (!row) return;
    const Tid currency = row->currency_represent;
    Route(currency, [currency](ResourceEnoughBase& decorator) { decorator.OnCurrencyCountChange(currency); });
  }));
}

template <class Tell>
void EnoughRoutes::Route(Tid resourceTid, Tell tell) {
  if (!Application::IsMainThread()) {
    ThreadManager::Instance()->DoInMainThread(
        this, [self = Ref<EnoughRoutes>(this), resourceTid, tell] { self->Route(resourceTid, tell); },
        "EnoughRoutes.Route");
    return;
  }
  const Ref<EnoughRoutes> self(this);  // a decorator that re-evaluates may take the last one out
  if (const auto found = m_ByTid.find(resourceTid); found != m_ByTid.end()) TellEach(Members(found->second), tell);
  TellEach(Members(m_Everything), tell);
}

void EnoughRoutes::TellEach(const Members& members, const auto& tell) {
  for (const Weak<ResourceEnoughBase>& member : members) {
    if (const Ptr<ResourceEnoughBase> decorator = member) tell(*decorator);
  }
}

/// Enough in the listed containers, each requirement on its own. With no container, a single requirement fails even
/// for a count of 0.
class DDAssertResourceEnoughForCustomContainer : public ResourceEnoughBase {
  REFLECTED(DDAssertResourceEnoughForCustomContainer);

 public:
  const TypeInfo& Type() const override { return TypeOf<Boolean>(); }

 private:
  std::vector<int64_t> resourceContainers;

  Ref<Object> NewValue() override { return Boolean::New(false); }
  void Evaluate() override { Cast<Boolean>(Value_())->SetValue(Compare()); }
  bool Counts(Tid containerTid) const override {
    return std::ranges::find(resourceContainers, containerTid) != resourceContainers.end();
  }

  bool Met(Tid tid, int64_t wanted) const {
    int64_t sum = 0;
    for (const Tid containerTid : resourceContainers) {
      const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
      if (!container) continue;
      for (const Ref<Resource>& stack : *container->Resources()) {
        if (stack->Tid() == tid) sum += stack->Count();
      }
      if (sum >= wanted) return true;
    }
    return false;
  }

  bool Compare() const {
    if (DeclaresResource()) {
      const Ptr<Resource> wanted = Cast<Resource>(dataProvider.Value());
      return Met(wanted->Tid(), wanted->Count());
    }
    if (!DeclaresList()) return false;
    for (const Ref<Object>& element : *Cast<ICollectionList>(dataProvider.Value())) {
      const Ptr<Resource> wanted = Cast<Resource>(element);
      if (!Met(wanted->Tid(), wanted->Count())) return false;
    }
    return true;
  }
};
DESCRIBE(DDAssertResourceEnoughForCustomContainer, "Tarnwick.DataDecorator")
    .Field(FIELD(resourceContainers), "资源容器", ExcelTidAttribute{"资源容器表"});

/// Counts as the player's backpack does.
class PlayerResourceEnough : public ResourceEnoughBase {
  REFLECTED(PlayerResourceEnough);

 protected:
  bool onlyMainContainer = false;

  int64_t Held(Tid tid) const { return DPResourceCountForPlayer::GetBackpackResourceCount(onlyMainContainer, tid); }
  bool HearsCurrencies() const override { return true; }
  bool Counts(Tid containerTid) const override {
    const std::vector<Tid> counted = DPResourceCountForPlayer::BackpackContainers(onlyMainContainer);
    return std::ranges::find(counted, containerTid) != counted.end();
  }
};
DESCRIBE(PlayerResourceEnough, "Tarnwick.DataDecorator").Field(FIELD(onlyMainContainer), "不包括子容器");

class DDAssertResourceEnoughForPlayer : public PlayerResourceEnough {
  REFLECTED(DDAssertResourceEnoughForPlayer);

 public:
  const TypeInfo& Type() const override { return TypeOf<Boolean>(); }

 private:
  Ref<Object> NewValue() override { return Boolean::New(false); }
  void Evaluate() override { Cast<Boolean>(Value_())->SetValue(Compare()); }

  bool Compare() const {
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Resource> wanted = As<Resource>(value)) return Held(wanted->Tid()) >= wanted->Count();
    const Ptr<ICollectionList> list = As<ICollectionList>(value);
    if (!list) return false;
    for (const Ref<Object>& element : *list) {
      const Ptr<Resource> wanted = Cast<Resource>(element);
      if (Held(wanted->Tid()) < wanted->Count()) return false;
    }
    return true;
  }
};
DESCRIBE(DDAssertResourceEnoughForPlayer, "Tarnwick.DataDecorator");

/// The required tids that the player lacks, each once, at its first failing requirement.
class DDAssertResourceEnoughTidList : public PlayerResourceEnough {
  REFLECTED(DDAssertResourceEnoughTidList);

 public:
  const TypeInfo& Type() const override { return TypeOf<List<Int64>>(); }

 private:
  Ref<Object> NewValue() override { return List<Int64>::New(); }
  void Evaluate() override { Cast<List<Int64>>(Value_())->SetValue(Filter()); }

  std::vector<int64_t> Filter() const {
    std::vector<int64_t> missing;
    const auto test = [&](Ptr<Resource> wanted) {
      if (std::ranges::find(missing, wanted->Tid()) == missing.end() && Held(wanted->Tid()) < wanted->Count()) {
        missing.push_back(wanted->Tid());
      }
    };
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Resource> wanted = As<Resource>(value)) {
      test(wanted);
    } else if (const Ptr<ICollectionList> list = As<ICollectionList>(value)) {
      for (const Ref<Object>& element : *list) test(Cast<Resource>(element));
    }
    return missing;
  }
};
DESCRIBE(DDAssertResourceEnoughTidList, "Tarnwick.DataDecorator");

}  // namespace project
