/*
 * Builds small trees of test leaves and boxes to check how states rise through containers, where
 * stop layers leave a leaf out, how pools reuse nodes and how persisted sets are stored. The test
 * nodes take their states, layers and children from static maps, so the maps are filled before Get
 * makes a node; Leaf and Box do both in that order. A leaf changed through Set moves the
 * containers above it by itself. Edits that skip the update need an UpdateState on the top before
 * its state is read.
 */
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "orvanta/resource/resource.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "project/singletons/player_resource.h"
#include "project/singletons/task_books/books.h"
#include "rules/table/settings.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using State = IRedDot::State;

// A small tree of made-up layers: an entry of layer 10 over tabs of layer 20 over slots of layer 30, whose leaves have
// layers 31 (new) and 32 (compass).
constexpr int64_t kEntryLayer = 10, kTabLayer = 20, kSlotLayer = 30, kNewLayer = 31, kCompassLayer = 32;

/// A leaf per id with a state that the test sets, and that refuses ids below 0.
class TestLeaf : public RedDotNodeBaseById<TestLeaf> {
 public:
  // UpdateState reads this map, so a new entry shows in a live leaf only after an update; Set does
  // both.
  static inline OrderedMap<int64_t, State> s_States;
  static inline OrderedMap<int64_t, int64_t> s_Layers;
  // Counts the calls of Initialize, refused ids included, and not the leaves alive.
  static inline int s_Created = 0;

  static void Set(int64_t id, State state) {
    s_States.Set(id, state);
    // Named through the base because the UpdateState() declared below hides the static one that
    // takes an id. That one touches only a live leaf; for another id the state just waits in the
    // map until Get makes the leaf.
    RedDotNodeBaseById::UpdateState(id);
  }
  int64_t LayerTid() const override { return s_Layers.GetOr(param(), 0); }
  void UpdateState() override { SetState(s_States.GetOr(param(), State::None)); }

 protected:
  bool Initialize() override {
    ++s_Created;
    return param() >= 0;
  }
};

/// A container per id, of the layer the test gives, holding the children the test gives.
class TestBox : public RedDotContainerBaseById<TestBox> {
 public:
  static inline OrderedMap<int64_t, int64_t> s_Layers;
  static inline OrderedMap<int64_t, std::vector<Ptr<RedDotBase>>> s_Children;

  int64_t LayerTid() const override { return s_Layers.GetOr(param(), 0); }

 protected:
  bool Initialize() override {
    // No update for each child: the state is computed once Initialize has returned.
    for (const Ptr<RedDotBase>& child : s_Children.GetOr(param(), {})) AddNode(child, false);
    return true;
  }
};

/// A container of one child that, like the bag's tabs, drops its list at its release without unsubscribing, as its
/// child is released with it.
class TestDroppingBox : public RedDotContainerBaseById<TestDroppingBox> {
 public:
  // Set before Get, and reset by each test that uses it, as SetUp leaves it alone; otherwise the
  // node would be held into the next test.
  static inline Ptr<RedDotBase> s_Child;

  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override {
    AddNode(s_Child, false);
    return true;
  }
  void OnRelease() override { ClearNodeList(); }
};

class RedDots : public RuntimeTest {
 protected:
  void SetUp() override {
    TestLeaf::s_States.Clear();
    TestLeaf::s_Layers.Clear();
    TestLeaf::s_Created = 0;
    TestBox::s_Layers.Clear();
    TestBox::s_Children.Clear();
    Start<RedDotDataManager>();
  }

  // Layer and children must be in the maps before Get, which makes the box from them. For an id
  // already live, Get hands back the same box with its old children, so a new box needs an id that
  // is not live.
  static Ptr<TestBox> Box(int64_t id, int64_t layer, std::vector<Ptr<RedDotBase>> children) {
    TestBox::s_Layers.Set(id, layer);
    TestBox::s_Children.Set(id, std::move(children));
    return TestBox::Get(id);
  }
  static Ptr<TestLeaf> Leaf(int64_t id, int64_t layer, State state) {
    TestLeaf::s_Layers.Set(id, layer);
    TestLeaf::s_States.Set(id, state);
    return TestLeaf::Get(id);
  }
  /// Replaces the rows: "layer stop" pairs.
  static void Stops(std::string_view rows) {
    std::string json;
    std::istringstream pairs{std::string(rows)};
    for (int64_t layer, stop; pairs >> layer >> stop;) {
      // For "31   30" the whole text becomes {"31": {"tid": 31, "stop_penetrate_layer": 30}};
      // empty rows give {}, a table without rows.
      json += Format(R"({0}"{1}": {{"tid": {1}, "stop_penetrate_layer": {2}}})", json.empty() ? "" : ",", layer, stop);
    }
    InstallTable<RedDotTable>("{" + json + "}");
  }
};

TEST_F(RedDots, AContainerTakesTheLargestStateOfItsChildrenAndFollowsThem) {
  const Ptr<TestBox> empty = Box(100, 0, {});
  EXPECT_EQ(empty->RedDotState(), State::None);

  const Ptr<TestBox> box = Box(101, 0, {Leaf(1, 0, State::Weak), Leaf(2, 0, State::None)});
  EXPECT_EQ(box->RedDotState(), State::Weak);
  std::vector<State> seen;
  // Records the stored state and not the argument. Of the three sets below two are heard: Strong
  // from leaf 2, then None at the end. Clearing leaf 1 in between leaves the largest state at
  // Strong.
  box->RedDotStateChanged.Add([&](State state) { seen.push_back(box->RedDotState()); });
  TestLeaf::Set(2, State::Strong);
  TestLeaf::Set(1, State::None);
  TestLeaf::Set(2, State::None);
  EXPECT_EQ(seen, (std::vector{State::Strong, State::None})) << "the state is stored before it is raised";
}

TEST_F(RedDots, AChildAddedTwiceCountsTwiceUntilOneIsRemoved) {
  const Ptr<TestLeaf> leaf = Leaf(1, 0, State::Weak);
  const Ptr<TestBox> box = Box(100, 0, {});
  int updates = 0;
  // The first add takes the box from None to Weak and the last Set takes it back: two changes. The
  // second add, the null and the removal of one of the two entries leave the state alone.
  box->RedDotStateChanged.Add([&] { ++updates; });
  box->AddNode(leaf, true);
  box->AddNode(leaf, false);
  box->AddNode(nullptr, true);
  EXPECT_EQ(box->ChdNodes().size(), 2u);
  box->DelNode(leaf, true);
  EXPECT_EQ(box->ChdNodes().size(), 1u);
  EXPECT_EQ(box->RedDotState(), State::Weak);
  TestLeaf::Set(1, State::None);
  EXPECT_EQ(box->RedDotState(), State::None);
  EXPECT_EQ(updates, 2);
}

TEST_F(RedDots, StopLayersLeaveNodesOutOfTheContainersTheyName) {
  // Row tid -> stop layer. A leaf's stop layer is compared with the layers of the containers above it, the evaluating
  // container's own layer counting only once it is below the top of the path.
  struct Case {
    const char* name;
    std::string rows;
    int64_t leafLayer, boxLayer, topLayer;
    State box, top;
  };
  // With a stop of 20 the box of layer 30 still counts the leaf, and only the top of layer 20
  // leaves it out. With 30 the box drops it, and the top, which reaches the leaf through that box,
  // gets None as well.
  const Case cases[] = {
      {"no row", "", kNewLayer, kSlotLayer, kTabLayer, State::Strong, State::Strong},
      {"stopped by its parent", "31   30", kNewLayer, kSlotLayer, kTabLayer, State::None, State::None},
      {"stopped above its parent", "31   20", kNewLayer, kSlotLayer, kTabLayer, State::Strong, State::None},
      {"stopped at a layer not on the path", "31   99", kNewLayer, kSlotLayer, kTabLayer, State::Strong, State::Strong},
      {"a stop of 0 matches layer 0", "31   0", kNewLayer, 0, 0, State::None, State::None},
  };
  // Grows with each case, because Get would return a live node of an earlier case with its old
  // children.
  int64_t id = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Stops(each.rows);
    const Ptr<TestLeaf> leaf = Leaf(++id, each.leafLayer, State::Strong);
    const Ptr<TestBox> box = Box(1000 + id, each.boxLayer, {leaf});
    const Ptr<TestBox> top = Box(2000 + id, each.topLayer, {box});
    EXPECT_EQ(leaf->RedDotState(), State::Strong);
    EXPECT_EQ(box->RedDotState(), each.box);
    EXPECT_EQ(top->RedDotState(), each.top);
  }
}

TEST_F(RedDots, AContainerWhoseStopIsItsOwnLayerStillCounts) {
  Stops("30   30");
  // The leaf's layer 0 has no row here, so the row for 30 could only cut off the box itself. It
  // does so neither in the box nor in the parent of layer 0.
  const Ptr<TestBox> box = Box(100, kSlotLayer, {Leaf(1, 0, State::Weak)});
  EXPECT_EQ(box->RedDotState(), State::Weak);
  EXPECT_EQ(Box(101, 0, {box})->RedDotState(), State::Weak);
}

TEST_F(RedDots, AChildsChangeReachesEveryAncestorThoughAContainerBetweenStaysTheSame) {
  // The compass stops at the tab, so only the slot counts it. Clearing the new-mark leaves the slot Strong, and the
  // tab and the entry must still drop their Weak.
  Stops("32   20");
  const Ptr<TestBox> slot =
      Box(300, kSlotLayer, {Leaf(1, kNewLayer, State::Weak), Leaf(2, kCompassLayer, State::Strong)});
  const Ptr<TestBox> tab = Box(200, kTabLayer, {slot});
  const Ptr<TestBox> entry = Box(100, kEntryLayer, {tab});
  EXPECT_EQ(slot->RedDotState(), State::Strong);
  EXPECT_EQ(tab->RedDotState(), State::Weak);
  EXPECT_EQ(entry->RedDotState(), State::Weak);

  // The slot stays at Strong and so raises nothing; a tab that listened to RedDotStateChanged
  // alone would keep its old Weak.
  int slotRaised = 0;
  slot->RedDotStateChanged.Add([&] { ++slotRaised; });
  TestLeaf::Set(1, State::None);
  EXPECT_EQ(slot->RedDotState(), State::Strong);
  EXPECT_EQ(slotRaised, 0) << "a container raises only its own changes";
  EXPECT_EQ(tab->RedDotState(), State::None);
  EXPECT_EQ(entry->RedDotState(), State::None);

  TestLeaf::Set(1, State::Weak);
  EXPECT_EQ(entry->RedDotState(), State::Weak);
}

TEST_F(RedDots, AnEvaluationAboveTakesAContainerWholeOnlyWhileNothingBelowItHasChanged) {
  // A top of layer 0 over an entry, a tab and a slot. Each change is one that reaches no handler of the containers
  // above it: only the top's own evaluation, asked for afterwards, can see it.
  struct Tree {
    Ptr<TestBox> slot, tab, entry, top;
  };
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::pair<int64_t, State>> leaves;  // layer, state
    // Gets the id of the case's first leaf. The others follow it by one each, and the ids 9 and 50
    // further on are free for leaves that the change makes.
    std::function<void(const Tree&, int64_t firstLeaf)> change;
    State before, after;
  };
  // Before and after are the top's states around the change. In the case of many stops, five
  // leaves bring the stops 99, 98, 97, 96 and 0, one more than the four that a container keeps.
  // The last leaf stops at 0, the top's own layer, so the entry shows its Weak while the top must
  // stay at None; an entry taken whole would pass the Weak on.
  const Case cases[] = {
      {"a child added without update",
       "",
       {{0, State::None}},
       [](const Tree& tree, int64_t first) { tree.slot->AddNode(Leaf(first + 9, 0, State::Weak), false); },
       State::None,
       State::Weak},
      {"a child removed without update",
       "",
       {{0, State::Strong}, {0, State::Weak}},
       [](const Tree& tree, int64_t first) { tree.slot->DelNode(TestLeaf::Live(first), false); },
       State::Strong,
       State::Weak},
      {"the stop rows replaced",
       "",
       {{kCompassLayer, State::Strong}},
       [](const Tree&, int64_t) { Stops("32   10"); },
       State::Strong,
       State::None},
      {"more stop layers below than a container keeps",
       "41   99  42   98  43   97  44   96  45   0",
       {{41, State::None}, {42, State::None}, {43, State::None}, {44, State::None}, {45, State::Weak}},
       [](const Tree& tree, int64_t) { EXPECT_EQ(tree.entry->RedDotState(), State::Weak); },
       State::None,
       State::None},
      {"a leaf released and made again in its slot's list",
       "",
       {{0, State::Weak}},
       [](const Tree&, int64_t first) {
         // The slot's list still holds the recycled leaf, and Get takes that same object back from
         // the pool. The list thus has a leaf with a new state though it was never edited.
         ASSERT_TRUE(TestLeaf::Recycle(TestLeaf::Live(first)));
         TestLeaf::s_States.Set(first, State::None);
         TestLeaf::Get(first);
       },
       State::Weak,
       State::None},
      {"a leaf released and made again in its slot's list for a stopped layer",
       "32   10",
       {{0, State::Weak}},
       [](const Tree&, int64_t first) {
         ASSERT_TRUE(TestLeaf::Recycle(TestLeaf::Live(first)));
         // The state stays Weak and only the layer changes: the object comes back under another id
         // with layer 32, whose stop 10 is the entry's layer, so the top no longer counts it.
         TestLeaf::s_Layers.Set(first + 50, kCompassLayer);
         TestLeaf::s_States.Set(first + 50, State::Weak);
         TestLeaf::Get(first + 50);
       },
       State::Weak,
       State::None},
  };
  int64_t id = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Stops(each.rows);
    // Steps of 100 keep the leaves of a case, up to 50 past its first, clear of the next case's.
    id += 100;
    std::vector<Ptr<RedDotBase>> leaves;
    for (const auto& [layer, state] : each.leaves) leaves.push_back(Leaf(id + leaves.size(), layer, state));
    Tree tree;
    tree.slot = Box(10'000 + id, kSlotLayer, leaves);
    tree.tab = Box(20'000 + id, kTabLayer, {tree.slot});
    tree.entry = Box(30'000 + id, kEntryLayer, {tree.tab});
    tree.top = Box(40'000 + id, 0, {tree.entry});
    EXPECT_EQ(tree.top->RedDotState(), each.before);
    each.change(tree, id);
    tree.top->UpdateState();
    EXPECT_EQ(tree.top->RedDotState(), each.after);
  }

  // A container's list dropped at its release, which tells nobody.
  Stops("");
  const Ptr<TestBox> slot = Box(300, kSlotLayer, {Leaf(1, 0, State::Weak)});
  TestDroppingBox::s_Child = slot;
  // Lets go of the slot also when an ASSERT leaves the test early.
  const ScopeExit forget([] { TestDroppingBox::s_Child = nullptr; });
  const Ptr<TestDroppingBox> dropping = TestDroppingBox::Get(400);
  const Ptr<TestBox> top = Box(401, 0, {Box(402, kEntryLayer, {dropping})});
  EXPECT_EQ(top->RedDotState(), State::Weak);
  ASSERT_TRUE(TestDroppingBox::Recycle(dropping));
  // The entry box still lists the released container, whose own list is now empty, so the Weak
  // below it must not count any more.
  top->UpdateState();
  EXPECT_EQ(top->RedDotState(), State::None);
}

/// Opens the stop layers that a container's evaluation keeps.
struct StopsOf : IRedDotContainer {
  using IRedDotContainer::Stops;
};

TEST(RedDotStops, MergingTakesExactlyTheOtherStopsAndOverflowsOnlyPastTheLast) {
  StopsOf::Stops below;
  for (const int64_t layer : {31, 32, 33}) below.Add(layer);
  StopsOf::Stops above;
  above.Add(below);
  // 31, 32 and 33 come by the merge and 34 takes the last of the four places. The same four then
  // fit an empty set below, and 35, a fifth, makes it overflow.
  above.Add(34);
  EXPECT_FALSE(above.overflow) << "three stops merged and one more fill the four places";
  EXPECT_EQ(above.count, StopsOf::Stops::kMost);
  EXPECT_TRUE(above.AnyOf(std::vector<int64_t>{33}));
  EXPECT_TRUE(above.AnyOf(std::vector<int64_t>{34}));
  // 0 is asked for because the merged set had a place unfilled, which must not come over as layer
  // 0.
  EXPECT_FALSE(above.AnyOf(std::vector<int64_t>{0, 35})) << "a merge adds no layer that the other did not pass";

  StopsOf::Stops full;
  full.Add(above);
  EXPECT_FALSE(full.overflow);
  full.Add(35);
  EXPECT_TRUE(full.overflow);
  EXPECT_TRUE(full.AnyOf(std::vector<int64_t>{99})) << "past its places it stands for every layer";

  StopsOf::Stops merged;
  merged.Add(full);
  EXPECT_TRUE(merged.AnyOf(std::vector<int64_t>{99})) << "a merge keeps the other's overflow, not only its places";
}

TEST_F(RedDots, TheFirstContainerToEvaluateAfterASharedLeafChangesSeesItEverywhereBelow) {
  const Ptr<TestLeaf> shared = Leaf(1, 0, State::Weak);
  const Ptr<TestBox> a = Box(100, 0, {shared}), b = Box(101, 0, {Box(102, 0, {shared})});
  const Ptr<TestBox> top = Box(103, 0, {a, b});
  std::vector<State> topWhenASaidSo;
  // Clearing the leaf changes this box once. Its handler reads the top, which also reaches the
  // leaf through boxes 101 and 102; the old Weak kept there must not show through.
  a->RedDotStateChanged.Add([&] { topWhenASaidSo.push_back(top->RedDotState()); });
  TestLeaf::Set(1, State::None);
  EXPECT_EQ(topWhenASaidSo, std::vector{State::None}) << "the other path's containers had not evaluated yet";
  EXPECT_EQ(b->RedDotState(), State::None);
}

TEST_F(RedDots, ANodeHeldByTwoContainersMovesBoth) {
  const Ptr<TestLeaf> shared = Leaf(1, 0, State::None);
  const Ptr<TestBox> a = Box(100, 0, {shared}), b = Box(101, 0, {shared});
  TestLeaf::Set(1, State::Weak);
  EXPECT_EQ(a->RedDotState(), State::Weak);
  EXPECT_EQ(b->RedDotState(), State::Weak);
}

TEST_F(RedDots, PoolsKeepOneNodeAnIdAndNothingThatRefuses) {
  const Ptr<TestLeaf> one = TestLeaf::Get(1);
  EXPECT_TRUE(Same(TestLeaf::Get(1), one));
  EXPECT_EQ(TestLeaf::s_Created, 1);

  EXPECT_FALSE(TestLeaf::Get(-1));
  EXPECT_FALSE(TestLeaf::Get(-1));
  // One for id 1 and one for each try at -1: a refusal leaves nothing behind that a second Get
  // could return.
  EXPECT_EQ(TestLeaf::s_Created, 3) << "a refused node is tried again";
  EXPECT_EQ(TestLeaf::LiveParams(), (std::vector<int64_t>{1}));

  RedDotNodeBaseById<TestLeaf>::UpdateState(5);
  EXPECT_FALSE(TestLeaf::Live(5)) << "updating an id that nobody asked for makes nothing";

  // The shutdown parks every node, and the next Get reuses one; a container reused for another id starts empty, and
  // follows none of its former children.
  const RedDotBase* kept = one.Get();
  const Ptr<TestBox> box = Box(500, 0, {one});
  const RedDotBase* keptBox = box.Get();
  Stop();
  EXPECT_FALSE(TestLeaf::Live(1));
  Start<RedDotDataManager>();
  EXPECT_EQ(TestLeaf::Get(7).Get(), kept);
  const Ptr<TestBox> reused = Box(501, 0, {});
  EXPECT_EQ(reused.Get(), keptBox);
  EXPECT_TRUE(reused->ChdNodes().empty());
  // Leaf 7 is the object that was this box's child before the shutdown, so a leftover subscription
  // would turn the box Strong.
  TestLeaf::Set(7, State::Strong);
  EXPECT_EQ(reused->RedDotState(), State::None);

  // Every node kind answers the pools through one interface: Create initializes and computes the state.
  TestLeaf::s_States.Set(8, State::Weak);
  IRedDotInstance& instance = *TestLeaf::Get(8);
  TestLeaf::s_States.Set(8, State::Strong);
  EXPECT_TRUE(instance.Create());
  EXPECT_EQ(TestLeaf::Live(8)->RedDotState(), State::Strong);
}

TEST_F(RedDots, ANodeReleasedWithItsContainerKeepsNoHandlerOfItAcrossLogins) {
  // Each login builds the tree again from the same pooled nodes: what a container left subscribed must not pile up.
  for (int login = 0; login < 3; ++login) {
    const Ptr<TestBox> slot = Box(300, 0, {Leaf(1, 0, State::Weak)});
    TestDroppingBox::s_Child = slot;
    EXPECT_EQ(TestDroppingBox::Get(400)->RedDotState(), State::Weak);
    Stop();
    EXPECT_TRUE(slot->SubtreeChanged.Empty());
    EXPECT_TRUE(slot->RedDotStateChanged.Empty());
    Start<RedDotDataManager>();
  }
  TestDroppingBox::s_Child = nullptr;
}

TEST_F(RedDots, AReleasedNodeFollowsNothingUntilItIsCreatedAgain) {
  // The dropping box keeps its subscription to the slot across its release, as the bag's tabs do.
  const Ptr<TestBox> slot = Box(300, 0, {Leaf(1, 0, State::Weak)});
  TestDroppingBox::s_Child = slot;
  const ScopeExit forget([] { TestDroppingBox::s_Child = nullptr; });
  const Ptr<TestDroppingBox> box = TestDroppingBox::Get(400);
  ASSERT_TRUE(TestDroppingBox::Recycle(box));
  TestLeaf::Set(1, State::Strong);
  EXPECT_EQ(slot->RedDotState(), State::Strong);
  EXPECT_EQ(box->RedDotState(), State::Weak) << "released, it is not evaluated";
  EXPECT_EQ(TestDroppingBox::Get(401)->RedDotState(), State::Strong);
}

// Persisted sets.

TEST_F(RedDots, ASetIsStoredAsCompactJsonInItsOrderAtEachChange) {
  RedDotDataManager& data = *RedDotDataManager::Instance();
  data.AddToInt64List("Marks", 5);
  data.AddToInt64List("Marks", std::vector<int64_t>{7, 5});
  EXPECT_EQ(Preferences::GetString("Marks"), "[5,7]");

  // Written past the manager, so that a write by one of the next three calls would show by
  // replacing it.
  Preferences::SetString("Marks", "untouched");
  data.AddToInt64List("Marks", 7);
  data.RemoveFromInt64List("Marks", 9);
  data.AddToInt64List("Marks", std::vector<int64_t>{5, 7});
  EXPECT_EQ(Preferences::GetString("Marks"), "untouched") << "what changes nothing writes nothing";

  // The manager goes by the set it holds, not by the text put there above: 5 goes, 9 was never in,
  // 7 is left.
  data.RemoveFromInt64List("Marks", std::vector<int64_t>{5, 9});
  EXPECT_EQ(Preferences::GetString("Marks"), "[7]");
  data.ClearInt64List("Marks");
  EXPECT_EQ(Preferences::GetString("Marks"), "[]");
}

TEST_F(RedDots, AnUnreadableSetReadsAsEmptyAndTheNextWriteReplacesIt) {
  for (const char* text : {"[5,", "{\"a\": 1}", "[1.5]", "[\"7\"]", "7"}) {
    SCOPED_TRACE(text);
    Preferences::SetString("Marks", text);
    // The restart makes the manager read the text; a set it already holds is not read again.
    Stop();
    Start<RedDotDataManager>();
    RedDotDataManager& data = *RedDotDataManager::Instance();
    EXPECT_TRUE(data.GetInt64List("Marks").Empty());
    EXPECT_EQ(Preferences::GetString("Marks"), text);
    data.AddToInt64List("Marks", 3);
    EXPECT_EQ(Preferences::GetString("Marks"), "[3]");
  }
}

/// A seen set: the dot shows until the id is recorded.
class TestSeen : public RedDotPlayerPrefDataBase<TestSeen> {
 public:
  static constexpr std::string_view kShortName = "TestSeen";
  static inline int s_Updates = 0;
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override {
    ++s_Updates;
    SetState(IsRecorded(param()) ? State::None : State::Weak);
  }

 protected:
  bool Initialize() override { return true; }
};

TEST_F(RedDots, APersistedLeafFollowsItsSetAcrossARestart) {
  TestSeen::s_Updates = 0;
  EXPECT_EQ(TestSeen::Get(4)->RedDotState(), State::Weak);
  // The count of 3 below is one update when Get makes the dot and one for each of these two marks.
  TestSeen::AddToRecord(4);
  TestSeen::AddToRecord(4);
  EXPECT_EQ(TestSeen::s_Updates, 3) << "each mark refreshes, changed or not";
  EXPECT_EQ(TestSeen::Get(4)->RedDotState(), State::None);
  EXPECT_EQ(Preferences::GetString("TestSeen"), "[4]");
  // The mark is in the file once it is made, with no later save or end of the process behind it.
  EXPECT_THAT(ReadFileIfExists(Device::DataFolder() / "preferences.json").value_or(""), testing::HasSubstr("[4]"));

  Stop();
  // The preferences are closed as well, so the mark has to come back from what was stored.
  Preferences::Close();
  Start<RedDotDataManager>();
  EXPECT_EQ(TestSeen::Get(4)->RedDotState(), State::None);
  EXPECT_EQ(TestSeen::Get(5)->RedDotState(), State::Weak);

  TestSeen::ClearRecord();
  EXPECT_EQ(TestSeen::Live(4)->RedDotState(), State::Weak);
  TestSeen::AddToRecord(std::vector<int64_t>{4, 5});
  EXPECT_EQ(TestSeen::Live(5)->RedDotState(), State::None);
  EXPECT_EQ(Preferences::GetString("TestSeen"), "[4,5]");
}

TEST_F(RedDots, TheGamesAnnouncementsMarkThingsNew) {
  InstallGameContent(R"(
table WorldBookTable
  1  unlock_type=WorldBookUnlockTypeCode.UNLOCK_BY_TASK
  2  unlock_type=1
)");
  // Book 1 is unlocked by a task and book 3 has no row, which leaves 2. The test asks for no dot,
  // so the marks are recorded without one.
  for (Tid book : {1, 2, 3}) WorldBookManager::OnBookUnlocked.Raise(book);
  EXPECT_EQ(Preferences::GetString("RedDotWorldBookIsNew"), "[2]") << "not those that a task unlocks, nor unknown ones";
  Cultivation::OnNewGearGet.Raise(Resource::New(9, 4, 1));
  EXPECT_EQ(Preferences::GetString("RedDotCultivateGearIsNew"), "[9]") << "by uid";
  Skin::OnSkinAdded.Raise(5);
  EXPECT_EQ(Preferences::GetString("RedDotSkinIsNew"), "[5]");
}

}  // namespace
}  // namespace project
