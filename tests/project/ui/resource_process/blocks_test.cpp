/*
 * Checks how a piece made of blocks is matched to the cells of an area, dropped, moved, refused
 * and removed. DragBlocks calls the piece's pointer handlers and the area's methods directly,
 * while DragFromList sends whole pointer drags from list entries that make new pieces. Both watch
 * the same shared state: which cells are taken, and the storages for the count of pieces and their
 * material's tid. A piece counts as placed only when its cells, its container and the count agree,
 * so tests that place one by hand set all of them.
 */
#include "project/ui/resource_process/blocks.h"
#include "display/events/pointer_event.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/forms/form_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;

/// An area of three cells 100 apart, and a piece of two blocks 100 apart, lying in the screen.
class DragBlocks : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The cells are centred at x -100, 0 and 100, and the area spans -150 to 150 by -50 to 50.
    // Block B1 has no drag or drop picture, so the handlers must also cope with blocks that lack
    // them.
    Show(R"("Tid": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "Area": {"components": {"RectTransform": {"sizeDelta": [300, 100]}, "BlockContainer": {
          "resourceTidStorage": "/Tid", "resourceCountStorage": "/Count"}},
        "children": {"C0": {"components": {"Transform": {"position": [-100, 0, 0]}, "Block": {"preview": "Look"}},
            "children": {"Look": {}}},
          "C1": {"components": {"Block": {"preview": "Look"}}, "children": {"Look": {}}},
          "C2": {"components": {"Transform": {"position": [100, 0, 0]}, "Block": {"preview": "Look"}},
            "children": {"Look": {}}}}},
      "Piece": {"components": {"RectTransform": {}, "BlockGroup": {}}, "children": {
          "B0": {"components": {"Block": {"drag": "Look", "drop": "Dropped"}}, "children": {"Look": {}, "Dropped": {}}},
          "B1": {"components": {"Transform": {"position": [100, 0, 0]}, "Block": {}}}}})");
    Area().Initialize();
  }
  BlockContainer& Area() const { return Part<BlockContainer>("Area"); }
  BlockGroup& Piece() const { return Part<BlockGroup>("Piece"); }
  // Block B0 sits at the piece's own position and B1 100 to the right of it, so PieceAt(0, 0) puts
  // them on C1 and C2.
  void PieceAt(float x, float y) const { Node("Piece")->GetTransform()->SetPosition({x, y, 0}); }
  std::vector<std::string> Matched() const {
    std::vector<std::string> names;
    for (const Weak<Block>& cell : Area().MatchTargetBlocks(Piece())) names.push_back(cell->Owner()->Name());
    return names;
  }
  /// A move of the piece by (dx, dy) on the screen.
  void Move(float dx, float dy) {
    // Only the difference between the two positions matters, the start is arbitrary. The calls
    // keep the order of a real drag, and the end and the release happen at the moved position.
    PointerEvent event;
    event.position = {500, 500};
    Piece().OnPointerDown(event);
    Piece().OnBeginDrag(event);
    event.position += Vec2{dx, dy};
    Piece().OnDrag(event);
    Piece().OnEndDrag(event);
    Piece().OnPointerUp(event);
  }
};

TEST_F(DragBlocks, APieceMatchesTheCellsUnderItsBlocksAndFitsWhereTheyAreFree) {
  // The blocks lie at (-98, 3) and (2, 3), each about 3.6 from its cell and well within the reach
  // of 30.
  PieceAt(-98, 3);
  EXPECT_THAT(Matched(), ElementsAre("C0", "C1"));
  EXPECT_TRUE(Area().DropInContainer(Piece()));
  // B0 is 40 from C1 and 60 from C0, and B1 at x 60 is 40 from C2, all beyond 30.
  PieceAt(-40, 0);
  EXPECT_TRUE(Matched().empty()) << "too far from any cell";
  // B0 is exactly 30 from C0, and B1 at x 30 exactly 30 from C1. The distance has to be less than
  // the reach, so neither matches.
  PieceAt(-70, 0);
  EXPECT_TRUE(Matched().empty()) << "a cell just as far as the reach is out of it";
  PieceAt(1000, 0);
  EXPECT_FALSE(Area().DropInContainer(Piece()));
  // At x 149 the second block lies at 249, far outside, and the piece still counts as inside. The
  // whole piece need not fit.
  for (const auto& [x, y, in] :
       {std::tuple{150.f, 0.f, false}, {149.f, 0.f, true}, {-100.f, 50.f, false}, {-100.f, 49.f, true}}) {
    PieceAt(x, y);
    EXPECT_EQ(Area().DropInContainer(Piece()), in) << x << ", " << y << ": the area's edge is outside it";
  }

  // With the blocks at -50 and 50, B0 is 50 from C0 and C1, and B1 is 50 from C1 and C2. C1 is
  // listed twice, as matches are not reduced to distinct cells.
  Area().nearestDistance = 120;
  PieceAt(-50, 0);
  EXPECT_EQ(Matched().size(), 4u) << "each block near two cells";
  Area().nearestDistance = 30;

  PieceAt(0, 0);
  Area().ShowDropPreview(Piece());
  EXPECT_TRUE(Node("Area/C1/Look")->ActiveSelf());
  EXPECT_FALSE(Node("Area/C0/Look")->ActiveSelf());
  const BlockList placed = Area().MatchTargetBlocks(Piece());
  Area().SetPlacedBlocks(placed);
  // The second argument names the cells that the piece holds already. Taken cells block a drop
  // unless they are among these.
  EXPECT_FALSE(Area().CanDoDrop(placed, {})) << "taken by another piece";
  EXPECT_TRUE(Area().CanDoDrop(placed, placed)) << "its own cells";

  // C1 is marked as taken at this point and still matches: matching looks at place and scale
  // alone, and CanDoDrop decides about free cells.
  Node("Area/C2")->GetTransform()->SetLocalScale({1, 2, 1});
  EXPECT_THAT(Matched(), ElementsAre("C1")) << "another vertical scale never matches";
}

TEST_F(DragBlocks, APlacedPieceMovesOntoFreeCellsReturnsFromTakenOnesAndLeavesWhenDraggedOut) {
  // These steps do by hand what a successful drop does: mark C0 and C1, tell the piece its cells
  // and container, and count it.
  PieceAt(-100, 0);
  const BlockList first = Area().MatchTargetBlocks(Piece());
  Area().SetPlacedBlocks(first);
  Piece().PlacedBlocks() = first;
  Piece().SetContainer(&Area());
  Area().AddResourceAmount();

  // From x -100 the piece comes to about -3, close to C1 and C2. C1 is its own and C2 is free, so
  // the drop is allowed and snaps to 0.
  Move(97, 2);
  EXPECT_EQ(Node("Piece/B0")->GetTransform()->Position().x, 0) << "snapped onto C1, partly its own cell";
  EXPECT_FALSE(Area().CanDoDrop(Area().MatchTargetBlocks(Piece()), {}));
  EXPECT_TRUE(Node("Piece/B0/Dropped")->ActiveSelf());
  EXPECT_FLOAT_EQ(Node("Piece")->GetTransform()->LocalScale().x, 1);

  const Vec3 before = Node("Piece")->GetTransform()->LocalPosition();
  // From 0 the blocks come to rest between or beyond the cells, out of reach of them, so the piece
  // goes back to where the drag began.
  Move(60, 0);
  EXPECT_EQ(Node("Piece")->GetTransform()->LocalPosition().x, before.x) << "half off the cells: back";

  Move(2000, 0);
  // The dragged out piece is gone from the screen only after another frame.
  Step();
  EXPECT_FALSE(screen->FindChild("Piece"));
  EXPECT_EQ(Stored<Int64>("Count"), 0);
  // The list holds C0 and C1. C0 was given up when the piece snapped onto C1 and C2, and C1 when
  // it left the area.
  EXPECT_TRUE(Area().CanDoDrop(first, {})) << "its cells are free again";
  Area().ReduceResourceAmount();
  EXPECT_EQ(Stored<Int64>("Count"), 0) << "a count at nothing stays there";
}

// Pressing alone already enlarges the piece to 1.1 and shows its drag picture. The release must
// undo both even though no drag began or ended in between.
TEST_F(DragBlocks, APressWithoutAMoveRestoresThePiece) {
  PointerEvent event;
  Piece().OnPointerDown(event);
  EXPECT_FLOAT_EQ(Node("Piece")->GetTransform()->LocalScale().x, 1.1f);
  EXPECT_TRUE(Node("Piece/B0/Look")->ActiveSelf());
  Piece().OnPointerUp(event);
  EXPECT_FLOAT_EQ(Node("Piece")->GetTransform()->LocalScale().x, 1);
  EXPECT_FALSE(Node("Piece/B0/Look")->ActiveSelf());
  EXPECT_TRUE(Node("Piece/B0/Dropped")->ActiveSelf());
}

TEST_F(DragBlocks, ADraggedPieceIsDrawnOverItsSiblings) {
  const Ptr<SceneObject> piece = Node("Piece");
  SceneObject::Create("Later", piece->Parent());
  // Makes sure that the piece is not last beforehand, or the check after the drag would prove
  // nothing.
  ASSERT_LT(piece->SiblingIndex(), piece->Parent()->ChildCount() - 1);
  PointerEvent event;
  Piece().OnBeginDrag(event);
  EXPECT_EQ(piece->SiblingIndex(), piece->Parent()->ChildCount() - 1);
}

TEST_F(DragBlocks, ADisabledAreaForgetsItsPiecesAndTheirMaterial) {
  PieceAt(-100, 0);
  const BlockList placed = Area().MatchTargetBlocks(Piece());
  Area().SetPlacedBlocks(placed);
  Area().SetPlacedResourceTid(5);
  Area().AddResourceAmount();
  // Deactivating takes effect within this call: count, tid and cells are checked without a frame
  // in between.
  Node("Area")->SetActive(false);
  EXPECT_EQ(Stored<Int64>("Count"), 0);
  EXPECT_EQ(Stored<Int64>("Tid"), 0);
  EXPECT_TRUE(Area().CanDoDrop(placed, {})) << "its cells are free";
}

/// Offers a material tid as the drag parameter.
class MaterialOfEntry : public Component, public Drag::IDragParamProvider {
  REFLECTED(MaterialOfEntry);

 public:
  int64_t tid = 0;
  // The tid travels as a boxed Int64 held as a plain object reference inside the Any, so a
  // receiver has to unwrap it in the same form.
  Any GetDragParam() override { return Any(Ref<Object>(Int64::New(tid))); }
};

DESCRIBE(MaterialOfEntry, "Test");

/// Two list entries, of materials 5 and 6, on the left; an area of three cells 100 apart in the middle. A piece is two
/// blocks 100 apart.
class DragFromList : public forms::FormTest {
 protected:
  DragFromList() {
    StartForms();
    content.Write("piece.template", R"({"components": {"RectTransform": {"sizeDelta": [20, 20]}, "Image": {},
      "BlockGroup": {}}, "children": {"B0": {"components": {"RectTransform": {}, "Block": {}}},
        "B1": {"components": {"RectTransform": {"anchoredPosition": [100, 0]}, "Block": {}}}}})");
    const Ptr<SceneObject> area = AddImage(root, "Area", {0, 0}, {300, 100})->Owner();
    for (const float x : {-100.f, 0.f, 100.f}) AddImage(area, "Cell", {x, 0}, {90, 90})->Owner()->AddComponent<Block>();
    container = area->AddComponent<BlockContainer>();
    store = RectTransform::Of(AddImage(root, "Store", {0, 0}, {10, 10}));
    container->resourceCountStorage = SceneObject::Create("Count", root)->AddComponent<DPStorageForInt64>();
    container->resourceTidStorage = SceneObject::Create("Tid", root)->AddComponent<DPStorageForInt64>();
  }
  // The material sits on the entry's own object beside the drag component. With a delay of 0 a
  // drag makes its piece without a hold first.
  Ptr<DragForResourceProcess> Entry(int64_t tid, float y) {
    const Ptr<SceneObject> entry = AddImage(root, Format("Entry{0}", tid), {-500, y})->Owner();
    entry->AddComponent<MaterialOfEntry>()->tid = tid;
    return entry->AddComponent<DragForResourceProcess>([&](DragForResourceProcess& made) {
      made.SetTemplate("piece");
      made.delay = 0;
      made.blockContainer = container;
      made.blockStoreTransform = store;
    });
  }
  int64_t Count() const { return container->GetResourceAmount(); }
  // Placed pieces become children of the store, so its child count is the number of pieces that
  // were kept.
  int Pieces() const { return Ptr<SceneObject>(store->Owner())->ChildCount(); }

  Weak<BlockContainer> container;
  Weak<RectTransform> store;
};

TEST_F(DragFromList, APieceStaysWhereItFitsAndOnlyOneMaterialFitsAtATime) {
  const auto five = Entry(5, 0), six = Entry(6, 200);
  // The area is centred at (640, 360) on the screen. Dropped there, the two blocks cover the
  // middle and the right cell.
  DragBetween(ScreenCenterOf(five), {640, 360});
  Step();
  EXPECT_EQ(Pieces(), 1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(container->GetPlacedResourceTid(), 5);

  DragBetween(ScreenCenterOf(six), {540, 360});
  // The frame lets a refused piece disappear before the children are counted.
  Step();
  EXPECT_EQ(Pieces(), 1) << "another material";
  // At 540 the first block falls on the free left cell, but the second on the middle one, which
  // the first piece holds.
  DragBetween(ScreenCenterOf(five), {540, 360});
  Step();
  EXPECT_EQ(Pieces(), 1) << "its right cell is taken";
  EXPECT_EQ(Count(), 1);
}

TEST_F(DragFromList, AnotherMaterialIsRefusedThoughACellIsFree) {
  // A piece of one block needs only one cell. A refusal on the free right cell can then come from
  // the material alone.
  content.Write("small.template", R"({"components": {"RectTransform": {"sizeDelta": [20, 20]}, "Image": {},
      "BlockGroup": {}}, "children": {"B0": {"components": {"RectTransform": {}, "Block": {}}}}})");
  const auto five = Entry(5, 0), six = Entry(6, 200);
  for (const Ptr<DragForResourceProcess>& entry : {five, six}) entry->SetTemplate("small");
  DragBetween(ScreenCenterOf(five), {540, 360});
  Step();
  ASSERT_EQ(Count(), 1);
  DragBetween(ScreenCenterOf(six), {740, 360});
  Step();
  EXPECT_EQ(Pieces(), 1);
  DragBetween(ScreenCenterOf(five), {740, 360});
  Step();
  EXPECT_EQ(Pieces(), 2) << "more of the same fits there";
}

TEST_F(DragFromList, AHeldEntryMakesAPieceOnceTheHoldOutlastsTheDelay) {
  const auto five = Entry(5, 0);
  five->delay = 100;
  // A piece still in the hand need not lie in the store, so this searches the whole form, inactive
  // objects included.
  const auto pieces = [&] { return Ptr<SceneObject>(root)->FindAllInChildren<BlockGroup>(Inactive::Include).size(); };
  PressAt(ScreenCenterOf(five));  // a frame, in which the press is taken
  // With the next frame's own 20 ms, exactly the delay.
  Clock::AdvanceMilliseconds(100 - static_cast<int64_t>(kFrameSeconds * 1000));
  // The clock was moved by 80 ms and this frame adds 20, which makes 100. The hold must be longer
  // than the delay, so the piece comes only with the next frame, at 120.
  Step();
  EXPECT_EQ(pieces(), 0u) << "held for exactly the delay";
  Step();
  EXPECT_EQ(pieces(), 1u);
  ReleaseAt(ScreenCenterOf(five));
  Step();
  EXPECT_EQ(pieces(), 0u) << "released outside the area";
}

TEST_F(DragFromList, APieceFromTheListCanBeDraggedOutOfTheAreaAgain) {
  const auto five = Entry(5, 0);
  DragBetween(ScreenCenterOf(five), {640, 360});
  Step();
  ASSERT_EQ(Pieces(), 1);
  ASSERT_EQ(Count(), 1);
  const Ptr<SceneObject> piece = Ptr<SceneObject>(store->Owner())->Child(0);
  EXPECT_FLOAT_EQ(piece->GetTransform()->LocalScale().x, 1) << "placed, it is no longer drawn at its dragged size";
  // The area covers 490 to 790 by 310 to 410 on the screen, so (100, 650) is well outside.
  DragBetween(ScreenCenterOf(piece), {100, 650});
  Step();
  EXPECT_EQ(Pieces(), 0) << "out of the area, it leaves";
  EXPECT_EQ(Count(), 0);
}

TEST_F(DragBlocks, OffAnyCanvasADragFollowsThePointerOneToOne) {
  const Ptr<SceneObject> piece = Node("Piece");
  // Both references are taken before the piece leaves the screen, since it is no longer below the
  // root where Node looks for it.
  BlockGroup& group = Piece();
  piece->SetParent(nullptr);
  PointerEvent event;
  event.position = {500, 500};
  group.OnBeginDrag(event);
  // Read after the drag has begun, so that whatever the beginning does to the position is not
  // counted as movement. While dragged, the piece has a local z of 1.
  const Vec3 from = piece->GetTransform()->LocalPosition();
  event.position += Vec2{30, -20};
  group.OnDrag(event);
  EXPECT_EQ(piece->GetTransform()->LocalPosition(), (Vec3{from.x + 30, from.y - 20, 1}));
}

}  // namespace
}  // namespace project
