#pragma once

#include "binding/base/attributes.h"
#include "binding/base/binding_family.h"
#include "binding/base/input.h"
#include "binding/common.h"
#include "engine/scene/scene_object.h"
#include "orvanta/base/deferred_call.h"

namespace binding {

/// What a provider tells the components that depend on it. For one rebuild they hear, in order: ReInitializingStart,
/// ReInitializing (the old value is gone), ReDoInitializeFrom (if there is a new one), ReInitializingEnd.
class IDataRendering {
 public:
  virtual void ReInitializingStart(Ptr<DataProvider> sourceProvider) {}
  virtual void ReInitializing(Ptr<DataProvider> sourceProvider) {}
  virtual void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {}
  virtual void ReInitializingEnd(Ptr<DataProvider> sourceProvider) {}

 protected:
  ~IDataRendering() = default;
};

/// Tells tools which value classes a component accepts from its sources.
class ISourceDataType {
 public:
  using Types = std::vector<const TypeInfo*>;
  virtual Types SourceType() const = 0;

  template <class... Ts>
  static Types TypesOf() {
    return {&TypeOf<Ts>()...};
  }

 protected:
  ~ISourceDataType() = default;
};

/// `param` is what the subscription was made with; `isLast` marks the object's newest event of that type in the batch.
struct ValueChange {
  Weak<Object> obj;
  const Reference& param;
  const Reference& oldValue;
  const Reference& value;
  bool isLast;
};

struct ItemEvent {
  template <class T = Object>
  Ref<T> Element() const {
    return Cast<T>(value.ObjectValue());
  }

  Weak<Object> obj;
  const Reference& param;
  /// A list's is the index, as an int32_t.
  const Reference& key;
  const Reference& value;
  bool isLast;
};

/// The base of every binding component: it depends on providers, and hears of changes once a frame. Whatever it starts
/// through the calls below ends when it is torn down, with no code of its own. Main thread only. See
/// docs/logic/binding.md.
class DataRendering : public Component, public IDataRendering {
  REFLECTED(DataRendering);

 public:
  using EventType = DataEventType;
  using ProviderList = std::vector<Weak<DataProvider>>;

  /// What a component is subscribed to on one object.
  struct EventDetail {
    Ref<Object> obj;
    Reference valueChangeParameter;
    bool onValueChange = false;
    int32_t changeVersion = 0;
    Reference collectionParameter;
    bool onCollection = false;
    int32_t collectionVersion = 0;
  };

  /// A component has registered with its relied providers; has released them.
  static Event<Ptr<DataRendering>> OnInitialize;
  static Event<Ptr<DataRendering>> OnDispose;

  /// Hooks the binding layer onto the observables. Once, before any component exists.
  static void InitializeOnLoad();
  /// Reports the family's relied fields that do not hold providers.
  static void InitializeRelyHandler(const TypeInfo& family);
  static EventDetail GetEventDetail(Ptr<const DataRendering> component, Ptr<const Object> obj);
  /// The relied fields that name no provider, and so keep the component from ever starting.
  std::vector<std::string_view> UnsetReliedFields() const;

  ~DataRendering() override;

  // Subscriptions to observables. None is ignored, and so is a second one of a kind: the first `param` stays.

  void RegisterChangeEvent(Ptr<Object> obj, const Reference& param = {});
  void RegisterCollectionEvent(Ptr<Object> obj, const Reference& param = {});
  void UnRegisterChangeEvent(Ptr<const Object> obj) { m_ChangeWatches.Remove(obj.Get()); }
  void UnRegisterCollectionEvent(Ptr<const Object> obj) { m_ItemWatches.Remove(obj.Get()); }
  void UnRegisterChangeEvent() { m_ChangeWatches.Clear(); }
  void UnRegisterCollectionEvent() { m_ItemWatches.Clear(); }
  /// Ends them all, and every Listen.
  virtual void UnRegisterEvent();

 protected:
  DataRendering();

  /// Subscribes to the changes of the values of these providers.
  template <class... Providers>
  void Watch(const Providers&... providers) {
    (RegisterChangeEvent(ProvidedValue(providers)), ...);
  }
  /// Subscribes to the item events of the provider's collection.
  void WatchItems(Ptr<DataProvider> provider) { RegisterCollectionEvent(ProvidedValue(provider)); }
  /// Watches every relied provider.
  void WatchInputs();

  /// Depends on a provider without needing its value, for an optional input: whenever that provider loses or gains its
  /// value, this component starts afresh. Call it from Initialize.
  void Follow(Ptr<DataProvider> provider);

  /// Hears a game event, always on the main thread. The handler is a method or a closure, and takes all the arguments
  /// or none. A second handler for the same event replaces the first. `tag` names the call that an event raised on
  /// another thread leaves waiting for the main thread.
  template <class... Args, class Handler>
  void Listen(Event<Args...>& event, Handler handler, ProfilerTag tag = "DataRendering.Listen") {
    Listener& listener = NewListener(event);
    listener.subscription =
        event.Subscribe(&listener, [listener = &listener, call = Bound<Args...>(handler), tag](Args... args) {
          if (IsMainThread()) return call(args...);
          Post(*listener, [call, ... kept = Kept(args)] { call(kept...); }, tag);
        });
  }
  void StopListening(const EventBase& event);

  /// Runs an action after `start` ms and then every `interval` ms, `repeat` times or for ever. Returns the timer's id.
  template <class Handler>
  uint32_t StartTimer(uint32_t start, uint32_t interval, int32_t repeat, Handler action, ProfilerTag tag) {
    return AddTimer(start, interval, repeat, Bound<>(action), tag);
  }
  /// Runs an action in the first frame in which the condition holds.
  template <class Handler>
  void When(std::function<bool()> condition, Handler action, ProfilerTag tag) {
    Poll(std::move(condition), Bound<>(action), tag);
  }
  /// An owner that is destroyed at the next teardown: for callbacks, loads and other deferred work.
  Ptr<RefCounted> Lifetime();

  // Data events arrive in batches, in the frame's late pass. Each type has three handlers; override the ones you need.

  /// Once a batch.
  virtual void OnValueChange() {}
  virtual void OnItemAdd() {}
  virtual void OnItemDeleted() {}
  /// Once a batch for each object.
  virtual void OnValueChangeOf(Ptr<Object> obj, const Reference& param) {}
  virtual void OnItemAddOf(Ptr<Object> obj, const Reference& param) {}
  virtual void OnItemDeletedOf(Ptr<Object> obj, const Reference& param) {}
  /// For every event, in order.
  virtual void OnEachValueChange(const ValueChange& change) {}
  virtual void OnEachItemAdd(const ItemEvent& item) {}
  virtual void OnEachItemDeleted(const ItemEvent& item) {}

  /// Drops waiting events: of one object or of all, and of the types in a mask of EventType.
  static constexpr int32_t kAllEventTypes = 7;
  void IgnoreEvent(int32_t eventType = kAllEventTypes);
  void IgnoreEvent(Ptr<const Object> obj, int32_t eventType = kAllEventTypes);

  /// Appends providers that are relied on besides those in the relied fields. An empty entry blocks the component.
  virtual void GetDataProviderRelied(ProviderList& list) {}

  // For the bases of families.

  virtual BindingFamily& GetFamily() const = 0;
  virtual bool AcceptsSubscriptions() const { return true; }
  /// The relied fields' providers in order, a class's own before its bases', then those of GetDataProviderRelied.
  ProviderList GetDataProviders();
  /// Lets each initialise, last first, and says whether all have a value.
  static bool AllHaveValues(const ProviderList& providers);
  virtual bool ReliesOn(Ptr<DataProvider> provider);
  bool Follows(Ptr<DataProvider> provider) const;
  void Unfollow();
  void EndLifetime();
  /// Registers with the relied providers, and raises OnInitialize.
  void InternalInitialize(const ProviderList& providers);
  /// Leaves every provider that this component is registered with, and raises OnDispose.
  void InternalDispose();
  void LeaveSources();

 private:
  friend class BindingFamily;
  friend class DataProvider;

  /// An owner of deferred calls that can end before its memory does.
  struct Token : RefCounted {
    void End() { MarkDestroyed(); }
  };
  struct Listener : Token {
    const EventBase* event;
    Subscription subscription;
  };

  /// Observable -> everyone's watches on it, linked in order of subscription. Most objects have one watch, so the
  /// links live in the watches, and a route costs no more than its entry.
  struct Subscribers {
    DataWatch* first = nullptr;
    DataWatch* last = nullptr;
  };
  /// An open-addressed table, so that finding or dropping a route reads one slot rather than a node in another
  /// object's memory. A pointer into it lasts until the next Get or Erase.
  class Routes {
   public:
    const Subscribers* Find(const Object* obj) const;
    /// Adds an empty route if there is none.
    Subscribers& Get(const Object* obj);
    void Erase(const Object* obj);

   private:
    struct Slot {
      const Object* obj = nullptr;
      Subscribers subscribers;
    };
    size_t Home(const Object* obj) const;
    /// The slot of obj, or the empty one where it would go.
    size_t Probe(const Object* obj) const;
    void Grow();

    std::vector<Slot> m_Slots;
    size_t m_Size = 0;
  };

  /// The component's watches of one kind, kept in step with that kind's routes. They are linked through the watches
  /// in order of subscription, so that a watch costs no block of its own; a component with many also indexes them.
  class Watches {
   public:
    explicit Watches(Routes& routes) : m_Routes(routes) {}
    Watches(const Watches&) = delete;
    Watches& operator=(const Watches&) = delete;
    ~Watches() { Clear(); }

    /// None unless it is live.
    DataWatch* Find(const Object* obj) const;
    void Add(DataRendering& component, Object& obj, const Reference& param);
    void Remove(const Object* obj);
    void Clear();

   private:
    static constexpr uint32_t kUnindexedCount = 8;

    /// Live or not.
    DataWatch* Listed(const Object* obj) const;
    void Unlink(DataWatch& watch);

    Routes& m_Routes;
    Ref<DataWatch> m_First;
    DataWatch* m_Last = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_CountAfterPruning = 0;
    std::unique_ptr<std::unordered_map<const Object*, DataWatch*>> m_Index;
  };

  static Routes& ChangeRoutes();
  static Routes& ItemRoutes();
  template <EventType type>
  static void Route(Ptr<Object> obj, int32_t eventVersion, const Reference& value1, const Reference& value2);

  /// The handler as a callback that ends with this component.
  template <class... Args, class Handler>
  Callback<void(Args...)> Bound(Handler handler) {
    return {this, std::move(handler)};
  }
  template <class... Args, class Method, class Class>
  Callback<void(Args...)> Bound(Method Class::* method) {
    return {static_cast<Class*>(this), method};
  }
  /// An argument in a form that can wait for the main thread.
  template <class T>
  static T Kept(const T& value) {
    return value;
  }
  template <std::derived_from<RefCounted> T>
  static Ref<T> Kept(const Ptr<T>& object) {
    return object;
  }
  static std::string Kept(std::string_view text) { return std::string(text); }

  static bool IsMainThread();
  static void Post(Listener& listener, Action action, ProfilerTag tag);
  Listener& NewListener(const EventBase& event);
  uint32_t AddTimer(uint32_t start, uint32_t interval, int32_t repeat, Action action, ProfilerTag tag);
  void Poll(std::function<bool()> condition, Action action, ProfilerTag tag);

  Watches m_ChangeWatches;
  Watches m_ItemWatches;
  std::vector<Ref<Listener>> m_Listeners;
  Ref<Token> m_Lifetime;
  /// The providers that count this component among their dependents, in order, and whether that is through Follow.
  /// A component has few, so a list serves, and leaving them frees nothing.
  struct Source {
    Weak<DataProvider> provider;
    bool followed = false;
  };
  const Source* FindSource(Ptr<const DataProvider> provider) const;
  Source* FindSource(Ptr<const DataProvider> provider) {
    return const_cast<Source*>(std::as_const(*this).FindSource(provider));
  }
  void AddSource(Ptr<DataProvider> provider);
  void RemoveSource(Ptr<const DataProvider> provider);

  std::vector<Source> m_Sources;
  /// By event type: see DataWatch.
  std::array<uint64_t, 3> m_IgnoredBefore{};
  std::array<uint64_t, 3> m_SummarizedInSweep{};
};

}  // namespace binding
