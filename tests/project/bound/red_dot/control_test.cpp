/*
 * Checks how red-dot controls in a shown scene switch images, behaviours and objects as their
 * nodes change state. The test nodes read their state from static fields, which a test sets before
 * the node updates; the controls then carry that state to the parts named in the scene's JSON. A
 * plain control has one node, while a keyed one looks its node up by the value in a DPStorage. The
 * later fixtures load table rows and try the seed and bag controls against real marks.
 */
#include "base/system/fresh_start.h"
#include "display/ui/graphics/image.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/red_dot/bag.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using State = IRedDot::State;

/// One node whose state the test sets.
class ShownNode : public RedDotNodeBaseOf<ShownNode> {
 public:
  // Static, so a value set before the node exists is there when the node is first evaluated; SetUp
  // has to reset it between tests.
  static inline State s_State = State::None;
  static void Set(State state) {
    s_State = state;
    // Without a live node only the field changes.
    if (const Ptr<ShownNode> live = Live()) live->UpdateState();
  }
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { SetState(s_State); }

 protected:
  bool Initialize() override { return true; }
};

/// A node per id whose state the test sets; ids below 0 refuse.
class ShownById : public RedDotNodeBaseById<ShownById> {
 public:
  static inline OrderedMap<int64_t, State> s_States;
  // Counts the node lookups of RDCShownById, which shows how often a control binds.
  static inline int s_Bindings = 0;
  int64_t LayerTid() const override { return 0; }
  // An id with no entry reads as None, so a test lists just the ids that should show.
  void UpdateState() override { SetState(s_States.GetOr(param(), State::None)); }

 protected:
  // Refusing here is how a test gets a keyed control that has a value but no node.
  bool Initialize() override { return param() >= 0; }
};

class RDCShownById : public RedDotKeyedControl<ShownById> {
  REFLECTED(RDCShownById);

  binding::Input<Int64> dpId;

  binding::Input<Int64>& Parameter() override { return dpId; }
  // Counts, then leaves the lookup to the base class, so the binding itself is the ordinary one.
  Ptr<ShownById> GetRedDot() override {
    ++ShownById::s_Bindings;
    return RedDotKeyedControl::GetRedDot();
  }
};
DESCRIBE(RDCShownById, "Project.RedDot").Relied(FIELD(dpId));

/// A behaviour of the scene's own that a dot switches, as it switches an image.
class RDCPulse : public Component {
  REFLECTED(RDCPulse);
};
DESCRIBE(RDCPulse, "Tests.RedDot");

// The template instance gets its name here, as the scenes' JSON refers to controls by class name.
ON_LOAD(RedDotTestControls) { DescribeAs<RedDotPlainControl<ShownNode>>("Project.RedDot.RDCShownNode"); }

class RedDotControls : public ScreenTest {
 protected:
  void SetUp() override {
    // The static fields outlive a test, so each one starts from None, an empty map and a count of
    // 0.
    ShownNode::s_State = State::None;
    ShownById::s_States.Clear();
    ShownById::s_Bindings = 0;
    // The template has to be written before InstantiateAsset asks for it by name.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, RedDotDataManager>();
  }

  // Looks at the Image component, so an object such as WeakMark is checked by IsActive instead.
  bool On(std::string_view path) const { return Part<Image>(path).Enabled(); }
};

// Each control counts its own list from 0: element 0 is on for Weak, element 1 for Strong, and
// None turns both off. Until the first change the authored look stays.
TEST_F(RedDotControls, ElementIIsOnForStateIPlusOneAndNothingMovesBeforeTheFirstDot) {
  // Authored on, to show that None alone touches nothing.
  Show(R"("Entry": {"components": {"RDCShownNode": {"controlComponents": ["Weak:Image", "Strong:Image"],
                                                  "controlObjects": ["WeakMark"]}},
                    "children": {"Weak": {"components": {"Image": {}}}, "Strong": {"components": {"Image": {}}},
                                 "WeakMark": {}}},
          "Single": {"components": {"RDCShownNode": {"controlComponents": ["Only:Image", "Beat:RDCPulse"]}},
                     "children": {"Only": {"components": {"Image": {}}},
                                  "Beat": {"components": {"RDCPulse": {}}}}})");
  EXPECT_TRUE(On("Entry/Weak"));
  EXPECT_TRUE(On("Entry/Strong"));
  EXPECT_TRUE(Node("Entry/WeakMark")->IsActive());

  std::vector<State> raised;
  // Subscribed before the first Set, so the list compared at the end shows that each change was
  // raised once, with no None ahead of them.
  Node("Entry")->FindComponent<RedDotControlComponentBase>()->OnRedDotStateChanged.Add(
      [&](State state) { raised.push_back(state); });
  ShownNode::Set(State::Weak);
  EXPECT_TRUE(On("Entry/Weak"));
  EXPECT_FALSE(On("Entry/Strong"));
  EXPECT_FALSE(Part<RDCPulse>("Single/Beat").Enabled()) << "any behaviour is switched, not only images";
  EXPECT_TRUE(Node("Entry/WeakMark")->IsActive());
  // Strong turns element 0 off and element 1 on in both entries: Weak and WeakMark go out as
  // Strong comes on, and Only goes out as Beat comes on.
  ShownNode::Set(State::Strong);
  EXPECT_FALSE(On("Entry/Weak"));
  EXPECT_TRUE(On("Entry/Strong"));
  EXPECT_FALSE(Node("Entry/WeakMark")->IsActive());
  EXPECT_FALSE(On("Single/Only")) << "the first element is the Weak look";
  EXPECT_TRUE(Part<RDCPulse>("Single/Beat").Enabled());
  ShownNode::Set(State::None);
  EXPECT_FALSE(On("Entry/Strong"));
  EXPECT_EQ(raised, (std::vector{State::Weak, State::Strong, State::None}));
}

TEST_F(RedDotControls, AKeyedControlBindsOnceAFrameToTheNodeOfTheLastValue) {
  ShownById::s_States.Set(1, State::Weak);
  ShownById::s_States.Set(3, State::Strong);
  Show(R"("Entry": {"components": {"DPStorageForInt64": {}, "RDCShownById": {"dpId": ":DPStorageForInt64",
                                                                              "controlComponents": ["Weak:Image", "Strong:Image"]}},
                    "children": {"Weak": {"components": {"Image": {"enabled": false}}},
                                 "Strong": {"components": {"Image": {"enabled": false}}}}})");
  const auto& control = *Node("Entry")->FindComponent<RedDotControlDataRenderingBase>();
  EXPECT_EQ(control.state(), State::None) << "no value, no node";

  Store("Entry", int64_t{1});
  Settle();
  EXPECT_EQ(control.state(), State::Weak);
  EXPECT_TRUE(On("Entry/Weak"));
  // Taken after the first binding, so the next check counts just what the two quick values cause.
  const int bindings = ShownById::s_Bindings;

  // Both values arrive before one Step. Binding to 2 would cost a lookup of its own, so a single
  // lookup ending in Strong, the state of id 3, shows that the value in between was skipped.
  Part<DPStorage>("Entry").SetValue(int64_t{2});
  Part<DPStorage>("Entry").SetValue(int64_t{3});
  Step();
  EXPECT_EQ(ShownById::s_Bindings, bindings + 1);
  EXPECT_EQ(control.state(), State::Strong);
  EXPECT_TRUE(On("Entry/Strong"));

  Store("Entry", int64_t{-1});
  EXPECT_EQ(control.state(), State::None) << "a node that refuses shows nothing";
  // Changing the map moves no node by itself; UpdateState(1) makes node 1 read it again, so the
  // control coming back to id 1 shows None and not the earlier Weak.
  ShownById::s_States.Set(1, State::None);
  RedDotNodeBaseById<ShownById>::UpdateState(1);
  Store("Entry", int64_t{1});
  EXPECT_EQ(control.state(), State::None);
}

// Dots come up when the worker is idle, whatever the routing says of their scene.
TEST_F(RedDotControls, AKeyedControlWaitsForTheIdleLaneUnrouted) {
  std::vector<int32_t> routed;
  // The callback notes each scene it is asked about and answers 1; the comma is needed because
  // push_back returns nothing. The list staying empty shows that the dot came up without the
  // question being put.
  ThreadManager::Instance()->CheckIdle([&](int32_t scene) { return routed.push_back(scene), 1; });
  ShownById::s_States.Set(1, State::Weak);
  Show(R"("Entry": {"components": {"DPStorageForInt64": {}, "RDCShownById": {"dpId": ":DPStorageForInt64",
                                                                              "controlComponents": ["Weak:Image"]}},
                    "children": {"Weak": {"components": {"Image": {"enabled": false}}}}})");
  Store("Entry", int64_t{1});
  Settle();
  EXPECT_EQ(Node("Entry")->FindComponent<RedDotControlDataRenderingBase>()->state(), State::Weak);
  EXPECT_EQ(routed, std::vector<int32_t>{});
}

// At a return to the title the pools take every node back, while the entries that show them may stay on the screen;
// each gets its node again, and follows what the next login does to it.
TEST_F(RedDotControls, AnEntryLeftOnTheScreenThroughAFreshStartFollowsTheNodesOfTheNextLogin) {
  ShownNode::s_State = State::Weak;
  ShownById::s_States.Set(1, State::Weak);
  Show(R"("Entry": {"components": {"RDCShownNode": {"controlComponents": ["Weak:Image"]}},
                    "children": {"Weak": {"components": {"Image": {"enabled": false}}}}},
          "Slot": {"components": {"DPStorageForInt64": {}, "RDCShownById": {"dpId": ":DPStorageForInt64",
                                                                             "controlComponents": ["Weak:Image"]}},
                   "children": {"Weak": {"components": {"Image": {"enabled": false}}}}})");
  Store("Slot", int64_t{1});
  Settle();
  const auto& entry = *Node("Entry")->FindComponent<RedDotControlComponentBase>();
  const auto& slot = *Node("Slot")->FindComponent<RedDotControlDataRenderingBase>();
  ASSERT_EQ(entry.state(), State::Weak);
  ASSERT_EQ(slot.state(), State::Weak);

  FreshStart::Raise();
  ShownById::Get(2);  // the pool may give the slot's former node to another id
  // One frame passes before the states change, so each control has its node again by then.
  Step();
  ShownNode::Set(State::None);
  ShownById::s_States.Set(1, State::None);
  RedDotNodeBaseById<ShownById>::UpdateState(1);
  EXPECT_EQ(entry.state(), State::None);
  EXPECT_FALSE(On("Entry/Weak"));
  EXPECT_EQ(slot.state(), State::None);
  EXPECT_FALSE(On("Slot/Weak"));
  // None could also come from a control left without a node, so a state that needs a followed node
  // is tried last.
  ShownNode::Set(State::Strong);
  EXPECT_EQ(entry.state(), State::Strong);
}

class SeedDots : public RedDotControls {
 protected:
  // kSeed has the SEED type in the rows below; kPlain has type 4 and so gets no seed dot.
  static constexpr Tid kSeed = 11, kPlain = 14;
  void SetUp() override {
    // The rows go in before the base SetUp starts RedDotDataManager.
    InstallGameContent(R"(
table ResourceTable
  11  type=[ResourceTypeCode.SEED]
  14  type=[4])");
    RedDotControls::SetUp();
  }
  State Shown(std::string_view path) const {
    return Node(path)->FindComponent<RedDotControlDataRenderingBase>()->state();
  }
};

// A seed's dot comes by its tid, whether given as a number or as a resource of it, until the seed is marked seen; a
// kind that is no seed has none.
TEST_F(SeedDots, ASeedShowsByItsTidOrItsResourceUntilSeen) {
  Show(R"("ByTid": {"components": {"DPStorageForInt64": {}, "RDCSeedIsNew": {"dpResourceTid": ":DPStorageForInt64",
                                                                            "controlComponents": ["Weak:Image"]}},
                    "children": {"Weak": {"components": {"Image": {"enabled": false}}}}},
          "ByStack": {"components": {"DPStorageForAny": {}, "RDCSeedIsNew": {"dpResourceTid": ":DPStorageForAny",
                                                                            "controlComponents": ["Weak:Image"]}},
                      "children": {"Weak": {"components": {"Image": {"enabled": false}}}}})");
  Store("ByTid", int64_t{kPlain});
  // Uid 5 has no row in ResourceTable while tid 11 has one, so Weak here means that the control
  // looked up the tid.
  Part<DPStorage>("ByStack").SetValue(Resource::New(5, kSeed, 1));
  Settle();
  EXPECT_EQ(Shown("ByTid"), State::None);
  EXPECT_EQ(Shown("ByStack"), State::Weak) << "the stack's tid, not its uid";
  EXPECT_TRUE(On("ByStack/Weak"));

  Store("ByTid", int64_t{kSeed});
  Settle();
  EXPECT_EQ(Shown("ByTid"), State::Weak);
  // One mark puts out both entries, since by now both show the dot of tid 11.
  RedDotSeedIsNew::MarkSeedOld(kSeed);
  Settle();
  EXPECT_EQ(Shown("ByTid"), State::None);
  EXPECT_EQ(Shown("ByStack"), State::None);
  EXPECT_FALSE(On("ByStack/Weak"));
}

/// Two stacks in the bag: carrots (uid 1) and a compass (uid 2), neither seen yet.
class BagSlotDots : public RedDotControls {
 protected:
  // Does the form set-up itself rather than through the base SetUp, and starts TransactionManager
  // and ResourceManager too. The static test nodes are not reset here, so a test that uses them
  // has to do it.
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  10  type=[4]
  11  type=[ResourceTypeCode.COMPASS]
)");
    rules = InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, TransactionManager, ResourceManager, RedDotDataManager>();
    // The order of the pairs gives the uids: tid 10 becomes uid 1 and tid 11 becomes uid 2, which
    // the calls of Stack rely on.
    OnWorker([] { LogInInventory({{10, 1}, {11, 1}}); });
    Settle();
  }
  State Shown(std::string_view path) const {
    return Node(path)->FindComponent<RedDotControlDataRenderingBase>()->state();
  }
  static Ref<Resource> Stack(Uid uid) { return ResourceManager::Instance()->GetResource(uid); }

  // Keeps what InstallGameResources returned alive for as long as the fixture.
  std::shared_ptr<ResourceImplement> rules;
};

// A bag slot shows the dot of the stack it is given, and follows another stack given later.
TEST_F(BagSlotDots, ASlotShowsTheDotOfTheStackItHolds) {
  Show(R"("Slot": {"components": {"DPStorageForAny": {}, "RDCResInBag": {"dpResource": ":DPStorageForAny",
                                                                        "controlComponents": ["Weak:Image"]}},
                   "children": {"Weak": {"components": {"Image": {"enabled": false}}}}})");
  Part<DPStorage>("Slot").SetValue(Stack(1));
  Settle();
  EXPECT_EQ(Shown("Slot"), State::Weak);
  EXPECT_TRUE(On("Slot/Weak"));
  // The mark takes the tid, 10, while the slot was given the stack whose uid is 1.
  RedDotBagResIsNew::MarkResourceAcquired(10);
  Settle();
  EXPECT_EQ(Shown("Slot"), State::None);
  Part<DPStorage>("Slot").SetValue(Stack(2));
  Settle();
  // The compass has not been marked, and its dot is Strong where the carrots' was Weak, so the
  // slot cannot still be following the first stack.
  EXPECT_EQ(Shown("Slot"), State::Strong) << "the compass's own dot";
}

}  // namespace
}  // namespace project
