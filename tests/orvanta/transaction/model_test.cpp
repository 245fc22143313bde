// Random transactions against a model that copies everything at the start of every layer.
#include <random>
#include <set>

#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

using Map = Dictionary<int64_t, Object>;

/// Objects are known by their numbers. One holds only higher ones; the collections come first, and the roots first of
/// all.
constexpr int kRoots = 2;
constexpr int kCollections = 12;
constexpr int kObjects = 30;
// Maps use the keys 0 to 5, and Add stops filling a list at six elements.
constexpr int kKeys = 6;

bool IsMap(int id) { return id < kCollections && id % 2 == 0; }

struct Node {
  int64_t value = 0;
  std::vector<std::pair<int64_t, int>> items;  ///< Key (in a map) and element.
  int version = 1;
  /// The holder that led the transaction here first; -1 for a root.
  int parent = -1;
  /// Set by the first change while enlisted.
  std::optional<int64_t> valueBefore;
  // A key added and deleted again stays here, so even that round trip raises the version. For a
  // list these are positions, and only whether there are any matters.
  std::set<int64_t> touchedKeys;
};

struct World {
  std::array<Node, kObjects> nodes;
  std::set<int> enlisted;
  std::vector<std::string> events;
};

class ModelTest : public TransactionTest, public testing::WithParamInterface<int> {
 protected:
  ModelTest() {
    for (int id = 0; id < kObjects; ++id) {
      objects[id] = id >= kCollections ? Ref<Object>(Int64::New())
                    : IsMap(id)        ? Ref<Object>(Map::New())
                                       : List<Object>::New();
      ids[objects[id]] = id;
      if (id < kRoots) Registered(objects[id]);
      Hear(id);
    }
  }

  // With four layers open, a choice below 10 falls through to a commit. An added element has a
  // higher number than its holder, and a removed one returns only to a lower holder (5 to one of 0
  // to 4, 20 to one of 0 to 11), so no cycle can arise.
  void Step() {
    const int choice = Below(100);
    if (choice < 10 && layers.size() < 4) return StartLayer();
    if (choice < 17) return CommitLayer();
    if (choice < 23) return BreakLayer();
    if (choice < 55) return Write(kCollections + Below(kObjects - kCollections), Below(3));
    const int holder = Below(kCollections);
    if (choice < 75) return Add(holder, holder + 1 + Below(kObjects - holder - 1));
    const std::optional<int> removed = Remove(holder);
    if (removed && choice < 85) Add(Below(std::min(*removed, kCollections)), *removed);
  }

  // Runs after each step. With no layer open, what was heard must equal the model's events in
  // order, and both lists are emptied. Inside a transaction nothing may have been heard yet, and
  // about one time in ten another thread checks that it still sees the state copied at the
  // outermost start.
  void Compare() {
    for (int id = 0; id < kObjects; ++id) {
      ASSERT_EQ(Actual(id), Expected(world.nodes[id], id)) << "object " << id;
      ASSERT_EQ(objects[id]->Version(), world.nodes[id].version) << "object " << id;
      ASSERT_EQ(objects[id]->IsEnlisted(), world.enlisted.contains(id)) << "object " << id;
    }
    if (layers.empty()) {
      ASSERT_EQ(std::exchange(heard, {}), std::exchange(world.events, {}));
    } else if (Below(10) == 0) {
      ASSERT_THAT(heard, testing::IsEmpty());
      Elsewhere([&] {
        for (int id : layers.front().enlisted) ASSERT_EQ(Actual(id), Expected(layers.front().nodes[id], id));
      });
    }
  }

 private:
  int Below(int limit) { return static_cast<int>(random() % limit); }

  void Hear(int id) {
    objects[id]->OnValueChanged.Add([=, this](Ptr<Object>, const Reference& a, const Reference& b) {
      heard.push_back(id < kCollections ? ToText(id) : Format("{0}:{1}>{2}", id, a, b));
    });
    if (id >= kCollections) return;
    const auto note = [=, this](char sign) {
      return [=, this](Ptr<Object>, const Reference& key, const Reference& element) {
        heard.push_back(Format("{0}{1}{2}={3}", id, sign, key, ids.at(element.ObjectValue())));
      };
    };
    Cast<ICollection>(objects[id])->OnItemAdd.Add(note('+'));
    Cast<ICollection>(objects[id])->OnItemDeleted.Add(note('-'));
  }

  // A list's key is written as 0 here and in the model, since the order of the text already gives
  // the position.
  std::string Actual(int id) const {
    if (id >= kCollections) return objects[id]->ToString();
    std::string text;
    for (const auto items = Cast<ICollection>(objects[id])->Items(); const auto& [key, element] : *items) {
      text += Format("{0}={1} ", IsMap(id) ? key.int64Value() : 0, ids.at(element));
    }
    return text;
  }

  static std::string Expected(const Node& node, int id) {
    std::string text = id >= kCollections ? ToText(node.value) : "";
    for (const auto& [key, element] : node.items) text += Format("{0}={1} ", key, element);
    return text;
  }

  // An equal value expects no event. An enlisted value that goes from 0 to 1 and back expects two
  // events but no new version, as valueBefore keeps the first 0.
  void Write(int id, int64_t value) {
    Cast<Int64>(objects[id])->SetValue(value);
    Node& node = world.nodes[id];
    if (node.value == value) return;
    if (world.enlisted.contains(id) && !node.valueBefore) node.valueBefore = node.value;
    world.events.push_back(Format("{0}:{1}>{2}", id, std::exchange(node.value, value), value));
  }

  void Add(int holder, int element) {
    auto& items = world.nodes[holder].items;
    const int64_t key = IsMap(holder) ? Below(kKeys) : items.size();
    if (IsMap(holder)) {
      if (Cast<Map>(objects[holder])->ContainsKey(key)) return;
      Cast<Map>(objects[holder])->SetItem(key, objects[element]);
    } else {
      if (key == kKeys) return;
      Cast<List<Object>>(objects[holder])->AddItem(objects[element]);
    }
    items.emplace_back(IsMap(holder) ? key : 0, element);
    NoteItem(holder, '+', key, element);
  }

  std::optional<int> Remove(int holder) {
    auto& items = world.nodes[holder].items;
    if (items.empty()) return std::nullopt;
    const int index = Below(items.size());
    const auto [key, element] = items[index];
    items.erase(items.begin() + index);
    IsMap(holder) ? Cast<Map>(objects[holder])->DelItem(key) : Cast<List<Object>>(objects[holder])->DelItem(index);
    NoteItem(holder, '-', IsMap(holder) ? key : index, element);
    return element;
  }

  // The item's event comes before the holder's own: adding 15 to the empty list 3 gives 3+0=15 and
  // then 3. An element enlisted here stays enlisted until the transaction ends, even if it is
  // taken out again.
  void NoteItem(int holder, char sign, int64_t key, int element) {
    if (world.enlisted.contains(holder)) world.nodes[holder].touchedKeys.insert(key);
    world.events.push_back(Format("{0}{1}{2}={3}", holder, sign, key, element));
    world.events.push_back(ToText(holder));
    if (sign == '+' && world.enlisted.contains(holder)) Enlist(element, holder);
  }

  /// Depth first, in the holders' order: what is met first keeps the holder it was met through.
  void Enlist(int id, int parent) {
    if (!world.enlisted.insert(id).second) return;
    world.nodes[id].parent = parent;
    for (const auto& [key, element] : world.nodes[id].items) Enlist(element, id);
  }

  // The copy is taken after the roots are enlisted. Taken before, the outermost copy would list
  // nothing as enlisted, and BreakLayer would restore no values.
  void StartLayer() {
    manager->Start();
    for (int id = 0; id < kRoots; ++id) Enlist(id, -1);
    layers.push_back(world);
  }

  // Objects enlisted when the layer began go back whole. One that joined later keeps its present
  // value and items and gets back only its earlier change marks, while the layer's events are
  // dropped for all. With no layer open the manager is still called, and nothing may change.
  void BreakLayer() {
    manager->Break();
    if (layers.empty()) return;
    const World before = std::move(layers.back());
    layers.pop_back();
    for (int id = 0; id < kObjects; ++id) {
      Node& node = world.nodes[id];
      if (before.enlisted.contains(id)) node = before.nodes[id];
      node.valueBefore = before.nodes[id].valueBefore;
      node.touchedKeys = before.nodes[id].touchedKeys;
    }
    world.events = before.events;
    if (layers.empty()) world.enlisted.clear();
  }

  // An inner commit only drops its copy, so marks and events pass to the layer around it. The
  // outermost works out versions and write-back from the marks, and must do so before it resets
  // them.
  void CommitLayer() {
    manager->Commit(true);
    if (layers.empty()) return;
    const World before = std::move(layers.back());
    layers.pop_back();
    if (!layers.empty()) return;

    told.clear();
    for (int id : world.enlisted) {
      const Node& node = world.nodes[id];
      if (node.valueBefore.value_or(node.value) != node.value || !node.touchedKeys.empty()) RaiseVersionsFrom(id);
    }
    CompareWriteBack(before);
    for (Node& node : world.nodes) node = {node.value, node.items, node.version};
    world.enlisted.clear();
  }

  // Versions rise along the chain of first holders, once per changed object: two changed leaves
  // directly under 0 raise 0 by two. Being told spreads wider: if 0 and 1 both hold 20, whose
  // parent is 0, a change of 20 raises 20 and 0 but tells 1 as well. One pass down the numbers is
  // enough, because holders have lower numbers than what they hold.
  void RaiseVersionsFrom(int changed) {
    for (int id = changed; id >= 0; id = world.nodes[id].parent) ++world.nodes[id].version;
    // Every enlisted holder above a change hears of it.
    told.insert(changed);
    for (int id = changed - 1; id >= 0; --id) {
      const auto holdsTold = [&](const auto& item) { return told.contains(item.second); };
      if (world.enlisted.contains(id) && std::ranges::any_of(world.nodes[id].items, holdsTold)) told.insert(id);
    }
  }

  // Taken while the commit is under way and kept for CompareWriteBack, which runs after it.
  void Commit() override { writeBack = Cast<Map>(objects[0])->CommittedChanges(); }

  // If map 0 goes from keys 1 and 2 to 1 and 3, then 2 is removed and 3 written, while 1 is
  // written only if its element was told of a change. A key deleted and set again counts as
  // written; one added and deleted again is in neither list.
  void CompareWriteBack(const World& before) {
    std::vector<int64_t> written, removed;
    for (const auto& [key, element] : before.nodes[0].items) removed.push_back(key);
    for (const auto& [key, element] : world.nodes[0].items) {
      std::erase(removed, key);
      if (told.contains(element) || world.nodes[0].touchedKeys.contains(key)) written.push_back(key);
    }
    std::vector<int64_t> actuallyWritten;
    for (const auto& [key, element] : writeBack.written) actuallyWritten.push_back(key);
    EXPECT_THAT(actuallyWritten, testing::UnorderedElementsAreArray(written));
    EXPECT_THAT(writeBack.removed, testing::UnorderedElementsAreArray(removed));
  }

  std::mt19937 random{static_cast<uint32_t>(GetParam())};
  std::array<Ref<Object>, kObjects> objects;
  std::unordered_map<Ref<Object>, int> ids;
  World world;
  std::vector<World> layers;
  std::set<int> told;  ///< In the outermost commit.
  Map::Changes writeBack;
};

TEST_P(ModelTest, AgreesOnValuesOrderVersionsAndEvents) {
  // Stops at the first failure, since model and objects may disagree on everything after it. The
  // seed fixes the choices, so the traced step can be reached again.
  for (int step = 0; step < 4000 && !HasFailure(); ++step) {
    SCOPED_TRACE(step);
    Step();
    Compare();
  }
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelTest, testing::Values(1, 2, 3));

}  // namespace
}  // namespace orvanta
