// The red-dot tree: nodes that mark UI entries behind which something new, finished or claimable waits. A leaf computes
// its own state; a container takes the largest state of its children, leaving out those whose layer rows stop them.
// Nodes are plain objects, one per class or one per class and 64-bit parameter, kept in pools until the red-dot
// shutdown. Main thread only.
#pragma once

#include "project/common.h"

namespace project {

class IRedDotContainer;

class IRedDot {
 public:
  enum class State : int32_t { None = 0, Weak = 1, Strong = 2 };

  /// Raised after the state is stored, with the new state.
  Event<State> RedDotStateChanged;

  State RedDotState() const { return m_RedDotState; }
  /// The node's RedDotTable row, or 0.
  virtual int64_t LayerTid() const = 0;
  /// The row's stop_penetrate_layer, read afresh each time; -1 without a row.
  virtual int64_t StopLayerTid() const;
  /// The node as a container, or null for a leaf: what an evaluation asks of every node it passes.
  virtual const IRedDotContainer* AsContainer() const { return nullptr; }

 protected:
  ~IRedDot() = default;
  void SetRedDotState(State state);
  /// Every container above forgets what its last evaluation found: for a change that they are not told of.
  void ForgetAbove() const;

 private:
  friend class IRedDotContainer;
  friend class RedDotContainerCore;

  /// The containers whose lists hold the node, once for each place: each of them and all above them forget what their
  /// last evaluation found when the node's state changes.
  void AddParent(const IRedDot* parent);
  void RemoveParent(const IRedDot* parent);

  State m_RedDotState = State::None;
  const IRedDot* m_Parent = nullptr;
  std::vector<const IRedDot*> m_MoreParents;
};

inline IRedDot::State Max(IRedDot::State a, IRedDot::State b) { return a < b ? b : a; }

class IRedDotContainer {
 public:
  virtual const std::vector<Weak<IRedDot>>& ChdNodes() const = 0;

  /// The state of `node` as seen along the path of container layers `layers`, which it leaves as it found it.
  static IRedDot::State UpdateNodeState(Ptr<IRedDot> node, std::vector<int64_t>& layers);

 protected:
  ~IRedDotContainer() = default;

  /// The stop layers of the nodes that an evaluation passed, as far as they fit; an evaluation above that finds none
  /// of its path's layers among them would pass the same nodes and reach the same state.
  struct Stops {
    static constexpr int kMost = 4;
    int count = 0;
    bool overflow = false;
    int64_t values[kMost] = {};

    void Add(int64_t stop);
    void Add(const Stops& other);
    bool AnyOf(std::span<const int64_t> layers) const;
  };
  /// What the container's own last evaluation found, while nothing below it has changed since: its state under an
  /// empty path, the stop layers it passed, and the rows of stop layers it read them from.
  struct Found {
    bool current = false;
    IRedDot::State state = IRedDot::State::None;
    const void* rows = nullptr;
    Stops stops;
  };
  /// The state of `node` under `layers`, taking a container below whole where its last evaluation holds; adds the stop
  /// layers it meets to `stops`.
  static IRedDot::State StateAlong(const IRedDot& node, std::vector<int64_t>& layers, const void* rows, Stops& stops);
  /// The rows of stop layers as they are now: the same pointer means the same rows.
  static const void* StopRows();

  mutable Found m_Found;

 private:
  friend class IRedDot;
};

/// The common base of every node.
class RedDotBase : public RefCounted, public IRedDot {
 public:
  /// Recomputes the state and stores it.
  virtual void UpdateState() = 0;

  /// Raised by a container whose re-evaluation left its own state as it was: its ancestors still evaluate again, since
  /// their stop layers may see the change where this container does not.
  Event<> SubtreeChanged;
  /// Raised when the node goes back to its pool, which may give it to another id: whoever shows it gets its node again.
  Event<> RedDotReleased;

  /// A released node follows nothing: it is evaluated afresh when it is next created.
  void OnChdNodeStateChanged() {
    if (m_Live) UpdateState();
  }

 protected:
  friend class RedDotContainerCore;
  void SetState(State state) { SetRedDotState(state); }

  /// Starts `wait` for a property of `map`, which `follow` then takes; a property that appears only after the node was
  /// made also updates the state.
  template <class Wait, class Map, class Node, class Value>
  void WaitToFollow(Wait& wait, const Map& map, Tid propertyTid, void (Node::*follow)(Value)) {
    wait.Start(map, propertyTid, [this, follow](Value value) {
      const bool later = m_Live;
      (static_cast<Node*>(this)->*follow)(value);
      if (later) UpdateState();
    });
  }

  /// Between its creation and its release; nodes outside the pools are always live.
  bool m_Live = true;
};

/// What a pool asks of the nodes it keeps: to be made ready for use, and to let go of it all when it takes them back.
class IRedDotInstance {
 public:
  /// Initializes the node and, when it accepts, computes its state; false refuses it.
  virtual bool Create() = 0;
  /// Undoes what Create did.
  virtual void Reset() = 0;

 protected:
  ~IRedDotInstance() = default;
};

class RedDotNodeBase : public RedDotBase, public IRedDotInstance {
 public:
  bool Create() final;
  void Reset() final;

 protected:
  /// Subscribes to what the node watches, and adds a container's children without update. False refuses the node.
  virtual bool Initialize() = 0;
  /// Undoes Initialize.
  virtual void OnRelease() {}
  /// What the base itself lets go of at the release.
  virtual void ReleaseBase() {}
};

namespace red_dot {
/// Runs `release` at every red-dot shutdown.
void OnShutdown(void (*release)());
}  // namespace red_dot

/// A node class with one instance.
template <class T>
class RedDotNodeBaseOf : public RedDotNodeBase {
 public:
  /// Null while the class refuses.
  static Ptr<T> Get() {
    Pool& pool = Instances();
    if (pool.live) return pool.live;
    Ref<T> node = pool.released ? pool.released : Make<T>();
    if (!node->Create()) return nullptr;
    pool.released = nullptr;
    pool.live = node;
    return node;
  }
  /// Whether there was a live instance.
  static bool Recycle() {
    Pool& pool = Instances();
    if (!pool.live) return false;
    Ref<T> node = std::exchange(pool.live, nullptr);
    node->Reset();
    pool.released = node;
    return true;
  }
  static Ptr<T> Live() { return Instances().live; }

 private:
  struct Pool {
    Pool() {
      red_dot::OnShutdown([] { Recycle(); });
    }
    Ref<T> live;
    Ref<T> released;
  };
  static Pool& Instances() {
    static Pool pool;
    return pool;
  }
};

/// A node class with one instance per parameter.
template <class T>
class RedDotNodeBaseById : public RedDotNodeBase {
 public:
  int64_t param() const { return m_Param; }
  void SetParam(int64_t param) { m_Param = param; }

  static Ptr<T> Get(int64_t id) {
    Pool& pool = Instances();
    if (const Ref<T>* live = pool.live.Find(id)) return *live;
    Ref<T> node;
    if (pool.spare.empty()) {
      node = Make<T>();
    } else {
      node = std::move(pool.spare.back());
      pool.spare.pop_back();
    }
    node->SetParam(id);
    if (!node->Create()) return nullptr;
    pool.live.Add(id, node);
    return node;
  }
  /// Never creates one.
  static void UpdateState(int64_t id) {
    if (const Ref<T>* live = Instances().live.Find(id)) (*live)->UpdateState();
  }
  static Ptr<T> Live(int64_t id) {
    const Ref<T>* live = Instances().live.Find(id);
    return live ? Ptr<T>(*live) : nullptr;
  }
  /// The parameters of the live instances, in order of creation.
  static std::vector<int64_t> LiveParams() {
    std::vector<int64_t> params;
    for (const auto& [id, node] : Instances().live) params.push_back(id);
    return params;
  }
  static bool Recycle(Ptr<T> instance) {
    Pool& pool = Instances();
    if (!instance || !pool.live.Find(instance->param())) return false;
    // Parked before it leaves the live ones, which may hold its last reference.
    pool.spare.push_back(instance);
    pool.live.Remove(instance->param());
    instance->Reset();
    return true;
  }
  static void RecycleAll() {
    Pool& pool = Instances();
    for (const auto& [id, node] : pool.live) {
      pool.spare.push_back(node);
      node->Reset();
    }
    // Dropped with its buckets: they keep the size of the largest tree so far, and a smaller one that follows would
    // look its ids up all over them, a miss to memory each.
    pool.live = {};
  }

  using RedDotNodeBase::UpdateState;

 private:
  struct Pool {
    Pool() {
      red_dot::OnShutdown([] { RecycleAll(); });
    }
    OrderedMap<int64_t, Ref<T>> live;
    std::vector<Ref<T>> spare;
  };
  static Pool& Instances() {
    static Pool pool;
    return pool;
  }

  int64_t m_Param = 0;
};

/// What both container bases share.
class RedDotContainerCore : public IRedDotContainer {
 public:
  const std::vector<Weak<IRedDot>>& ChdNodes() const final { return m_ChdNodeList; }

 protected:
  ~RedDotContainerCore();
  /// Room for `count` more children, for a container that knows how many it is about to add.
  void ReserveNodes(size_t count);
  void AddNodeTo(RedDotBase& self, Ptr<RedDotBase> node, bool updateImmediately);
  void DelNodeFrom(RedDotBase& self, Ptr<RedDotBase> node, bool updateImmediately);
  void Evaluate(RedDotBase& self);
  /// Drops the children and the subscriptions to them, so that a node reused for another parameter starts empty.
  void ReleaseChildren(RedDotBase& self);
  /// Keeps the subscriptions to the former children.
  void ClearNodeList();

 private:
  /// The container's handlers of its children's changes, made once and shared by every child's event.
  void MakeHandlers(RedDotBase& self);
  /// The list changed: the container and every one above it forget what they found.
  void ListChanged();

  const IRedDot* m_Self = nullptr;

  std::vector<Weak<IRedDot>> m_ChdNodeList;
  std::vector<Ref<RedDotBase>> m_Held;
  Callback<void(IRedDot::State)> m_OnChdState;
  Callback<void()> m_OnChdSubtree;
};

template <class Base>
class RedDotContainerOf : public Base, public RedDotContainerCore {
 public:
  /// None is ignored; a node already there is added again.
  void AddNode(Ptr<RedDotBase> node, bool updateImmediately) { AddNodeTo(*this, node, updateImmediately); }
  /// Removes the first occurrence.
  void DelNode(Ptr<RedDotBase> node, bool updateImmediately) { DelNodeFrom(*this, node, updateImmediately); }
  void UpdateState() override { Evaluate(*this); }
  const IRedDotContainer* AsContainer() const final { return this; }

 protected:
  void ReleaseBase() override { ReleaseChildren(*this); }

  /// Adds the node of each row's tid that `pick` takes, in the table's order. True, as the Initialize of a container
  /// of rows returns: it exists even while the table is empty.
  template <class Table, class Child, class Pick>
  bool AddEachRow(Pick pick) {
    for (const auto& row : Table::Get()) {
      if (pick(row)) AddNode(Child::Get(row.tid), false);
    }
    return true;
  }
  template <class Table, class Child>
  bool AddEachRow() {
    return AddEachRow<Table, Child>([](const auto&) { return true; });
  }
};

template <class T>
using RedDotContainerBase = RedDotContainerOf<RedDotNodeBaseOf<T>>;
template <class T>
using RedDotContainerBaseById = RedDotContainerOf<RedDotNodeBaseById<T>>;

/// A container of the single instance of each of some node classes, in that order; one that refuses is left out.
template <class T, class... Children>
class RedDotContainerOfNodes : public RedDotContainerBase<T> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override {
    (this->AddNode(Children::Get(), false), ...);
    return true;
  }
};

namespace red_dot {

/// A node class as the registry knows it by its short name: `Get` gives its one instance, or that of `param` for a
/// class with one instance per parameter (the other ignores it). Null while the class refuses.
struct NodeClass {
  std::string_view name;
  bool keyed = false;
  Ptr<RedDotBase> (*Get)(int64_t param) = nullptr;
};

/// A second class of the same name throws.
bool RegisterNode(NodeClass type);
/// Every registered node class, sorted by name.
std::vector<NodeClass> NodeClasses();
/// None for a name nobody registered.
std::optional<NodeClass> FindNodeClass(std::string_view name);

template <class T>
bool RegisterNodeOf(std::string_view name) {
  constexpr bool keyed = std::is_base_of_v<RedDotNodeBaseById<T>, T>;
  return RegisterNode({name, keyed, [](int64_t param) -> Ptr<RedDotBase> {
                         if constexpr (keyed) {
                           return T::Get(param);
                         } else {
                           return T::Get();
                         }
                       }});
}

}  // namespace red_dot

/// Names a node class in the registry; written once, in the file that defines its methods.
#define RED_DOT_NODE(T) [[maybe_unused]] static const bool s_RedDotNode##T = ::project::red_dot::RegisterNodeOf<T>(#T)

}  // namespace project
