/*
 * Places ship modules with connectors on an isometric lattice and checks which connectors pair,
 * what they write to their storages and which of them count as linked to the main ship. Module
 * records a uid under the module's name, and Add reads it back for the connector's entity uid.
 * Creating, moving or checking a connector only queues work with the display, so the tests call
 * Settle before they look at partners, entries or links. DirtyEvent is counted throughout to tell
 * a real change of a storage from a check that changed nothing.
 */
#include "project/isometric/display/build_connector_for_isometric.h"
#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "orvanta/data_structure/dictionary.h"
#include "project/common.h"
#include "project/isometric/display/ship_display.h"
#include "support/binding/binding_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using Plain = BuildConnectorForIsometric;
using Info = BuildConnectorAndInfoForIsometric;
using Direction = Plain::Direction;
using Counts = Dictionary<int64_t, Int64>;

class Connectors : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The MAIN type makes Sloop the main ship, and the ship column says which module a connector
    // belongs to. The tests look ids up by these row names.
    content = InstallGameContent(R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Hold = 3
  Raft = 4
table ShipConnectorInfoTable
  SloopStern = 11  ship=Sloop
  SloopBow = 12  ship=Sloop
  HoldBow = 31  ship=Hold
  HoldStern = 32  ship=Hold
  RaftBow = 41  ship=Raft
)");
    dirty = Info::DirtyEvent.Subscribe([this] { ++dirtyCount; });
    display = SceneObject::Create("Display")->AddComponent<ShipDisplayForIsometric>();
  }

  /// A module (or the main ship) under the display, its connectors on children of its own object.
  Ptr<SceneObject> Module(const std::string& name, Uid uid) {
    const Ptr<SceneObject> module = SceneObject::Create(name, display->Owner());
    uids[name] = uid;
    return module;
  }
  /// At the lattice vertex (x, y): its cell is (x, y + 1).
  template <class T = Info>
  Ptr<T> Add(Ptr<SceneObject> module, const char* tid, Direction direction, Vec2i size, Vec2i vertex) {
    // The module must come from Module first: uids is indexed by its name, and a name not recorded
    // there would quietly yield a default uid.
    const Ptr<SceneObject> object = SceneObject::Create(tid, module);
    // With cells of (1, 0.5) a lattice row is half a unit high, so vertex (-1, 1) stands at (-1,
    // 0.5).
    object->GetTransform()->SetPosition({static_cast<float>(vertex.x), 0.5f * static_cast<float>(vertex.y), 0});
    const Ref<Object> uid = Int64::New(uids[module->Name()]);
    return object->AddComponent<T>([&](T& connector) {
      connector.connectTid = content[tid];
      connector.gridSize = {1, 0.5f};
      connector.size = size;
      connector.direction = direction;
      connector.entityUidDataProvider = binding::Given(uid);
      // A plain connector gets no storages, so tests read entries only from connectors of the Info
      // kind.
      if constexpr (std::is_same_v<T, Info>) {
        connector.connectors = Storage();
        connector.connectorsForEntityUid = Storage();
      }
    });
  }
  static Ptr<binding::DPStorageForDictionary> Storage() {
    // The storage is told its value type by name; it has to be the same Counts that Entries and
    // the event subscriptions cast to.
    return binding::AddBound<binding::DPStorageForDictionary>("DPStorageForDictionary",
                                                              {{"typeName", "orvanta|" + TypeOf<Counts>().FullName()}});
  }
  // Unwraps the boxed values into an ordered map, so that comparisons don't depend on the order of
  // insertion.
  static std::map<int64_t, int64_t> Entries(const Weak<binding::DPStorageForDictionary>& storage) {
    std::map<int64_t, int64_t> entries;
    for (const auto& [key, value] : *Cast<Counts>(storage->Value())) entries[key] = value->Value();
    return entries;
  }

  tarnwick::CompiledContent content;
  Ptr<ShipDisplayForIsometric> display;
  std::map<std::string, Uid> uids;
  int dirtyCount = 0;
  // Members are destroyed in reverse order, so the subscription goes before the counter that its
  // callback writes.
  Subscription dirty;
};

// The hold covers cells (0, 1) and (1, 2), and the raft's first row, (-1, 2) and (0, 3), lies
// right against them. For Up and Down the width of the seam is size.x, 2 on both sides; the
// differing depths of 1 and 3 don't matter.
TEST_F(Connectors, FacingConnectorsOfOneWidthPairAndWriteTheirStorages) {
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 3}, {-1, 1});
  Step();
  EXPECT_FALSE(display->RebuildSet().Empty()) << "the checks are pending";
  Settle();
  EXPECT_TRUE(display->RebuildSet().Empty());
  EXPECT_TRUE(Same(hold->Connector(), raft));
  EXPECT_TRUE(Same(raft->Connector(), hold));
  // Both storages are keyed by the connector's own id: one holds the partner's id, the other the
  // uid of the partner's module.
  EXPECT_EQ(Entries(hold->connectors), (std::map<int64_t, int64_t>{{content["HoldBow"], content["RaftBow"]}}));
  EXPECT_EQ(Entries(hold->connectorsForEntityUid), (std::map<int64_t, int64_t>{{content["HoldBow"], 400}}));
  EXPECT_EQ(Entries(raft->connectorsForEntityUid), (std::map<int64_t, int64_t>{{content["RaftBow"], 300}}));
  EXPECT_EQ(hold->EntityUid(), 300u);
  EXPECT_GE(dirtyCount, 2);
  EXPECT_FALSE(hold->ConnectorToMain()) << "neither is the main ship";

  // Three wide against two: no seam.
  raft->size = {3, 3};
  // Assigning size queues nothing that this test relies on; the forced check makes the raft look
  // at its seam again.
  raft->CheckConnector(true);
  Settle();
  EXPECT_FALSE(raft->Connector());
  EXPECT_FALSE(hold->Connector()) << "the old partner is checked again and lets go";
  EXPECT_TRUE(Entries(hold->connectors).empty());
  EXPECT_TRUE(Entries(raft->connectorsForEntityUid).empty());

  const int before = dirtyCount;
  raft->CheckConnector(true);
  Settle();
  EXPECT_EQ(dirtyCount, before) << "no partner before and after writes nothing";
}

// A storage is changed only where an entry is written or removed: letting go of a partner whose entries are already
// gone leaves the connector's storages as they were and reports nothing of it.
TEST_F(Connectors, LettingGoWithNoEntryLeftReportsOnlyThePartnersChange) {
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 3}, {-1, 1});
  Settle();
  ASSERT_TRUE(Same(raft->Connector(), hold));
  // The entries are emptied directly, while the raft still holds its partner, so that letting go
  // finds nothing to remove.
  for (const auto& storage : {raft->connectors, raft->connectorsForEntityUid}) Cast<Counts>(storage->Value())->Clear();
  Settle();
  // Taken after settling, so that anything the clearing itself set off is not counted.
  const int before = dirtyCount;
  raft->size = {3, 3};
  raft->CheckConnector(true);
  Settle();
  ASSERT_FALSE(hold->Connector());
  EXPECT_EQ(dirtyCount - before, 1) << "the hold's entries go; the raft had none to remove";
}

// A seam joins only connectors that face each other: beside one that faces left, only one that faces right pairs.
TEST_F(Connectors, OnlyOppositeFacingsMeetAtASeam) {
  // The position and width fit in every round: bow covers (1, 2) and (0, 3), other covers (0, 1)
  // and (-1, 2) beside them. For Left and Right the width is size.y. The facing alone decides
  // whether they pair.
  for (const Direction facing : {Direction::Right, Direction::Left, Direction::Up, Direction::Down}) {
    const Ptr<SceneObject> hold = Module("Hold", 300), raft = Module("Raft", 400);
    const auto bow = Add(hold, "HoldBow", Direction::Left, {1, 2}, {1, 1});
    const auto other = Add(raft, "RaftBow", facing, {1, 2}, {0, 0});
    Settle();
    EXPECT_EQ(static_cast<bool>(bow->Connector()), facing == Direction::Right) << static_cast<int>(facing);
    EXPECT_EQ(static_cast<bool>(other->Connector()), facing == Direction::Right) << static_cast<int>(facing);
    // Both modules go before the next round, which builds new ones under the same names in the
    // same places.
    DestroyNow(hold);
    DestroyNow(raft);
  }
}

// The sloop touches the hold's bow, and the raft touches the hold's stern ten units away. Nothing
// but their common module joins the two hold connectors, so the raft's link to the main ship
// depends on the flood passing through that module.
TEST_F(Connectors, TheMainShipFloodsModuleByModuleAndLeavesWithTheModuleBetween) {
  const auto main = Add<Plain>(Module("Sloop", 100), "SloopStern", Direction::Left, {1, 2}, {1, 1});
  const Ptr<SceneObject> holdModule = Module("Hold", 300);
  const auto holdBow = Add(holdModule, "HoldBow", Direction::Right, {1, 2}, {0, 0});
  const auto holdStern = Add(holdModule, "HoldStern", Direction::Up, {2, 1}, {10, 0});
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 1}, {9, 1});
  Settle();
  ASSERT_TRUE(Same(holdBow->Connector(), main));
  EXPECT_TRUE(holdBow->ConnectorToMainBase());
  EXPECT_TRUE(holdBow->ConnectorToMain());
  EXPECT_TRUE(holdStern->ConnectorToMain()) << "the same module";
  ASSERT_TRUE(Same(raft->Connector(), holdStern));
  // ConnectorToMainBase is true for holdBow, whose partner is on the main ship, and false here,
  // where the link runs through another module.
  EXPECT_FALSE(raft->ConnectorToMainBase());
  EXPECT_TRUE(raft->ConnectorToMain()) << "through the hold";

  DestroyNow(holdModule);
  Settle();
  EXPECT_FALSE(raft->Connector());
  EXPECT_FALSE(raft->ConnectorToMain());
}

// A new pair writes again the entries of each connector that a chain of connectors with entries leads to, so that
// their listeners hear them anew; a partner that is plain keeps no entries, and leads nowhere.
TEST_F(Connectors, ANewPairRewritesTheEntriesOfTheConnectorsThatAChainOfEntriesLeadsTo) {
  for (const bool plain : {true, false}) {
    SCOPED_TRACE(plain);
    const Ptr<SceneObject> sloop = Module("Sloop", 100);
    if (plain) {
      // The stern is the sole way from the sloop to the hold. As a plain connector it holds no
      // entries and ends the chain; in the second round it has entries and lets the chain pass.
      Add<Plain>(sloop, "SloopStern", Direction::Left, {1, 2}, {1, 1});
    } else {
      Add(sloop, "SloopStern", Direction::Left, {1, 2}, {1, 1});
    }
    Add(sloop, "SloopBow", Direction::Up, {2, 1}, {20, 0});
    const Ptr<SceneObject> holdModule = Module("Hold", 300);
    const auto holdBow = Add(holdModule, "HoldBow", Direction::Right, {1, 2}, {0, 0});
    Settle();
    ASSERT_TRUE(holdBow->Connector());
    const std::map<int64_t, int64_t> entries = Entries(holdBow->connectors);
    int rewritten = 0;
    // A rewrite leaves the same entries behind, so comparing them can't reveal it. The deletion
    // that comes with it can, which is why deletions are counted.
    const Subscription deletes =
        Cast<Counts>(holdBow->connectors->Value())
            ->OnItemDeleted.Subscribe([&](Ptr<Object>, const Reference&, const Reference&) { ++rewritten; });
    const Ptr<SceneObject> raftModule = Module("Raft", 400);
    // The raft meets the sloop's bow, at (20, 0), far from the hold: any deletion counted in the
    // hold's storage comes from the chain and not from a change of its own pair.
    const auto raft = Add(raftModule, "RaftBow", Direction::Down, {2, 1}, {19, 1});
    Settle();
    ASSERT_TRUE(raft->Connector());
    EXPECT_EQ(rewritten, plain ? 0 : 1);
    EXPECT_EQ(Entries(holdBow->connectors), entries);
    for (const Ptr<SceneObject>& module : {sloop, holdModule, raftModule}) DestroyNow(module);
    Settle();
  }
}

// Two modules joined at two seams: when one seam moves to a third module, the chain from the old partner leads back to
// the moved connector too, and its own new entries are written again with the rest.
TEST_F(Connectors, AConnectorThatMovesOnIsRewrittenWhenItsOldPartnerLeadsBack) {
  // The bow seam lies at (0, 0) and (1, 1), the second seam at (10, 0) and (9, 1). The second one
  // stays joined after the move and gives the chain its way back from the sloop to the hold.
  const Ptr<SceneObject> hold = Module("Hold", 300), sloop = Module("Sloop", 100);
  const auto bow = Add(hold, "HoldBow", Direction::Right, {1, 2}, {0, 0});
  Add(sloop, "SloopStern", Direction::Left, {1, 2}, {1, 1});
  Add(hold, "HoldStern", Direction::Up, {2, 1}, {10, 0});
  Add(sloop, "SloopBow", Direction::Down, {2, 1}, {9, 1});
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Left, {1, 2}, {31, 1});
  Settle();
  ASSERT_EQ(Entries(bow->connectors), (std::map<int64_t, int64_t>{{content["HoldBow"], content["SloopStern"]}}));
  int deleted = 0;
  const Subscription deletes =
      Cast<Counts>(bow->connectors->Value())
          ->OnItemDeleted.Subscribe([&](Ptr<Object>, const Reference&, const Reference&) { ++deleted; });
  // The move to (30, 0) puts the raft at (31, 1) where the sloop's stern was before, one step of
  // (1, 1) away. No check is asked for: the connector has to notice the move itself.
  bow->GetTransform()->SetPosition({30, 0, 0});
  Settle();
  ASSERT_TRUE(Same(bow->Connector(), raft));
  EXPECT_EQ(Entries(bow->connectors), (std::map<int64_t, int64_t>{{content["HoldBow"], content["RaftBow"]}}));
  // The key HoldBow is the same before and after, so the change of partner adds no deletion of its
  // own to the count.
  EXPECT_EQ(deleted, 1) << "the rewrite";
}

TEST_F(Connectors, TheFloodCrossesAPlainPartnerToTheLinkedConnectorsOfItsModule) {
  const Ptr<SceneObject> sloop = Module("Sloop", 100);
  const auto stern = Add<Plain>(sloop, "SloopStern", Direction::Left, {1, 2}, {1, 1});
  // This connector stands alone at (20, 0) and never gets a partner, so its link to the main ship
  // can come only by way of its module.
  const auto bow = Add(sloop, "SloopBow", Direction::Up, {2, 1}, {20, 0});
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Right, {1, 2}, {0, 0});
  Settle();
  ASSERT_TRUE(Same(hold->Connector(), stern));
  EXPECT_TRUE(hold->ConnectorToMain());
  EXPECT_FALSE(bow->Connector());
  EXPECT_TRUE(bow->ConnectorToMain()) << "the hold's partner is plain, but its module is the sloop";
}

TEST_F(Connectors, ARebuildQueuedWhileDisabledStillPairsOnceEnabledAgain) {
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  // With its own update checks off, the one rebuild in the queue is the one forced on the next
  // line.
  hold->SetUpdateCheckConnector(false);
  hold->CheckConnector(true);
  ASSERT_TRUE(hold->BuildState());
  // Disabled after queuing and before Settle, so the rebuild runs and meets a disabled connector.
  hold->SetEnabled(false);
  Settle();
  EXPECT_FALSE(hold->BuildState()) << "the rebuild that found it disabled lets go of its schedule";
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 1}, {-1, 1});
  hold->SetEnabled(true);
  Settle();
  EXPECT_TRUE(Same(hold->Connector(), raft));
}

TEST_F(Connectors, ACheckDuringAScheduledRebuildDefersOnceAndASmallMoveNone) {
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  Settle();
  // CheckConnector(false) queues a rebuild only if the connector has moved, and 0.000001 is below
  // the threshold. With true it queues one regardless of any move.
  hold->GetTransform()->SetPosition({0, 0.000001f, 0});
  hold->CheckConnector(false);
  EXPECT_FALSE(hold->BuildState()) << "under 1e-5 in each axis is no move";
  hold->CheckConnector(true);
  hold->CheckConnector(true);
  EXPECT_TRUE(hold->BuildState());
  // Added while the hold's rebuild is still waiting; a single Settle has to pair the two and clear
  // BuildState.
  const auto raft = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 1}, {-1, 1});
  Settle();
  EXPECT_TRUE(Same(hold->Connector(), raft));
  EXPECT_FALSE(hold->BuildState());
}

TEST_F(Connectors, AConnectorSnapsToTheLatticeOfItsAlignmentObjectBeforeItsFirstFrame) {
  const Ptr<SceneObject> anchor = SceneObject::Create("Anchor");
  anchor->GetTransform()->SetPosition({10, 20, 0});
  const auto connector = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  // Add placed the object at the origin, so it is moved here before its first frame. Measured from
  // the anchor it stands at (0.4, 0.1), nearer to the vertex (0, 0) than to (1, 0.5).
  connector->GetTransform()->SetPosition({10.4f, 20.1f, 3});
  connector->alignmentTransform = anchor;
  Step();
  EXPECT_EQ(connector->GetTransform()->Position(), (Vec3{10, 20, 3})) << "the nearest vertex; z kept";
}

TEST_F(Connectors, AnUnknownConnectorPairsWithNothing) {
  const auto hold = Add(Module("Hold", 300), "HoldBow", Direction::Up, {2, 1}, {0, 0});
  const auto stray = Add(Module("Raft", 400), "RaftBow", Direction::Down, {2, 1}, {-1, 1});
  // Id 999 is not in the installed tables. Position, width and facing would all allow a pair, so
  // the unknown id is what prevents it, and no storage is touched.
  stray->connectTid = 999;
  Settle();
  EXPECT_FALSE(hold->Connector());
  EXPECT_FALSE(stray->Connector());
  EXPECT_EQ(dirtyCount, 0);
}

}  // namespace
}  // namespace project
