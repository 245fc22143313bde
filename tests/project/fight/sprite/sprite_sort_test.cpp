#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/physics/colliders.h"
#include "display/render/bitmap.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/texture.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_sort.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/scene_manager_stand_in.h"

namespace project {

class SortedSprite : public SpriteBase {
  REFLECTED(SortedSprite);
};
class MovingSprite : public SpriteBase, public ISpriteDynamic {
  REFLECTED(MovingSprite);
};
DESCRIBE(SortedSprite, "Tests.Sprite");
DESCRIBE(MovingSprite, "Tests.Sprite");

namespace {

using Sort = SpriteBase::SortType;

class SpriteSorting : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<>();
    SpriteBase::LayerSortPause = false;
    SpriteBase::LayerSortDirtyState = false;
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    StandInSceneManager();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>()->orthographicSize = 20;
  }

  static Ref<Sprite> Square(float units) {
    return Make<Sprite>(Make<Texture>(Bitmap::Filled(10, 10, Rgba32{0, 0, 255, 255})),
                        Sprite::Shape{.pixelsPerUnit = 10 / units});
  }

  /// A sprite of `renderers` squares of the given width, stacked on its object.
  template <class T = SortedSprite>
  static Ptr<T> AddSprite(Vec3 position, Sort sort, int renderers = 1, float units = 1,
                          Ptr<SpriteBase> bottom = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->GetTransform()->SetPosition(position);
    std::vector<Ptr<Renderer>> drawn;
    for (int index = 0; index < renderers; ++index) {
      const Ptr<SpriteRenderer> each =
          SceneObject::Create(Format("part{0}", index), object)->AddComponent<SpriteRenderer>();
      each->sprite = Square(units);
      drawn.push_back(each);
    }
    return object->AddComponent<T>([&](T& sprite) {
      sprite.layerSort = sort;
      sprite.bottomSprite = bottom;
      sprite.SetRenderers(drawn);
    });
  }

  /// Frames until a sort asked for now has come back from its thread and been applied.
  void SortOut() {
    Step();
    ASSERT_TRUE(StepUntil([] { return !SpriteBase::LayerSortBusy(); }));
    Step();
  }

  static std::vector<int32_t> Orders(const Ptr<SpriteBase>& sprite) {
    std::vector<int32_t> orders;
    for (const Ptr<Renderer> each : sprite->Renderers()) orders.push_back(each->sortingOrder);
    return orders;
  }
};

TEST_F(SpriteSorting, FixedOrdersFollowTheSortType) {
  struct Case {
    Sort sort;
    int32_t offset;
    std::vector<int32_t> orders;
  };
  const std::vector<Case> cases = {
      {Sort::Auto, 0, {31202, 31212, 31222}},
      {Sort::Lowest, 5, {-32666, -32665, -32664}},
      {Sort::Highest, -1, {31228, 31229, 31230}},
  };
  for (const Case& each : cases) {
    const Ptr<SortedSprite> sprite = AddSprite(Vec3{}, each.sort, 3);
    sprite->sortingOffset = each.offset;
    sprite->InitializeSortingLayer();
    EXPECT_EQ(Orders(sprite), each.orders) << static_cast<int>(each.sort);
  }
  const Ptr<SortedSprite> untouched = AddSprite(Vec3{}, Sort::None, 1);
  EXPECT_EQ(Orders(untouched), std::vector<int32_t>{0});
}

TEST_F(SpriteSorting, OrdersStartWhereTheScenesCombineLayerSays) {
  const Ptr<SortedSprite> early = AddSprite(Vec3{}, Sort::Auto, 1);
  const Ptr<TilemapColliderCombine2D> layer = SceneObject::Create("Ground")->AddComponent<TilemapColliderCombine2D>();
  // A second layer of the stack.
  layer->SetSortingOrderStart(31232);
  layer->sortingLayer = 1;
  const Ptr<SortedSprite> late = AddSprite({5, 0}, Sort::Auto, 1);
  ASSERT_TRUE(StepUntil([&] { return early->SortState() && late->SortState(); }));
  Step();
  for (const Ptr<SortedSprite>& each : {early, late}) {
    EXPECT_TRUE(Same(each->Combine2D(), layer));
    EXPECT_EQ(each->Renderers()[0]->sortingLayer, 1);
  }
  // Sorted from that layer's top down: the one listed last is drawn first.
  EXPECT_EQ(Orders(early), std::vector<int32_t>{31232 + 63990});
  EXPECT_EQ(Orders(late), std::vector<int32_t>{31232 + 63990 - 20});
}

TEST_F(SpriteSorting, AnOnTopSpriteFollowsItsBottomSprite) {
  const Ptr<SortedSprite> bottom = AddSprite(Vec3{}, Sort::Auto, 1);
  const Ptr<SortedSprite> top = AddSprite(Vec3{}, Sort::OnTop, 2, 1, bottom);
  EXPECT_EQ(Orders(bottom), std::vector<int32_t>{31222});
  EXPECT_EQ(Orders(top), (std::vector<int32_t>{31232, 31242}));
  bottom->Renderers()[0]->sortingOrder = 100;
  bottom->OnLayerSort();
  EXPECT_EQ(Orders(top), (std::vector<int32_t>{110, 120}));
}

/// A footprint from `left` to `right`, within bounds that overlap any other's.
SortShape Footprint(Vec2 left, Vec2 right) {
  SortShape shape;
  shape.left = left;
  shape.right = right;
  shape.hasFootprint = true;
  shape.merged = base::Bounds{{0, 0, 0}, {10, 10, 0}};
  return shape;
}

// Two sprites whose bounds only touch, along either axis, do not overlap.
TEST(SortShapes, BoundsThatOnlyTouchDoNotOverlap) {
  SortShape a, b;
  a.merged = base::Bounds{{0, 0, 0}, {2, 2, 0}};
  const float width = a.merged.Max().x - a.merged.Min().x, height = a.merged.Max().y - a.merged.Min().y;
  for (const auto& [offset, overlaps] : std::vector<std::pair<Vec3, bool>>{{{width, 0, 0}, false},
                                                                           {{-width, 0, 0}, false},
                                                                           {{0, height, 0}, false},
                                                                           {{0, -height, 0}, false},
                                                                           {{width * 0.9f, 0, 0}, true},
                                                                           {{0, height * 0.9f, 0}, true},
                                                                           {{width * 0.9f, height, 0}, false}}) {
    b.merged = base::Bounds{a.merged.center + offset, a.merged.size};
    EXPECT_EQ(SortShape::Overlapping(a, b), overlaps) << offset.x << " " << offset.y;
    EXPECT_EQ(SortShape::Overlapping(b, a), overlaps) << offset.x << " " << offset.y;
  }
}

// Footprints that meet end to end at one point give no order, whichever way each slopes from that point; the
// y-ranges alone would put the one reaching lower in front.
TEST(SortShapes, FootprintsThatMeetAtOneEndPointHaveNoOrder) {
  struct Case {
    Vec2 bLeft, aRight;
    const char* what;
  };
  const Vec2 meet{2, 1};
  for (const Case& each : std::vector<Case>{{{0, 3}, {4, 0}, "the left one above, the right one below"},
                                            {{0, -1}, {4, 3}, "the left one below, the right one above"}}) {
    const SortShape a = Footprint(meet, each.aRight), b = Footprint(each.bLeft, meet);
    EXPECT_EQ(SortShape::CompareTransparencySort(a, b), 0) << each.what;
    EXPECT_EQ(SortShape::CompareTransparencySort(b, a), 0) << each.what;
  }
}

// Crossing footprints that end at one x are ordered at that end, the lower one in front, whichever is asked first.
TEST(SortShapes, CrossingFootprintsThatEndAtOneXAreOrderedAtThatEnd) {
  const SortShape a = Footprint({1, 3}, {4, 3}), b = Footprint({0, 1}, {4, 4});
  EXPECT_EQ(SortShape::CompareTransparencySort(a, b), 1);
  EXPECT_EQ(SortShape::CompareTransparencySort(b, a), -1);
}

// The height sort puts the footprint that reaches lower in front; the painter's pass then moves one that it crosses
// in front of it where the comparison says so, in the full sort as in the re-sort.
TEST(SortShapes, TheSortMovesAFootprintInFrontOfALowerOneThatPassesBehindIt) {
  for (const bool byHeight : {true, false}) {
    SortJob job;
    job.items.resize(2);
    job.items[0].shape = Footprint({1, 3}, {4, 3});
    job.items[0].shape.minY = 3;
    job.items[1].shape = Footprint({0, 1}, {4, 4});
    job.items[1].shape.minY = 1;
    for (SortItem& item : job.items) item.present = {true};
    job.order = {0, 1};
    ::project::SpriteSorting::SortAll(job, byHeight);
    EXPECT_EQ(job.order, (std::vector<size_t>{1, 0})) << byHeight;
    ASSERT_EQ(job.orders.size(), 2u);
    EXPECT_EQ(job.orders[0].item, 0u) << "the front one takes the top order";
    EXPECT_EQ(job.orders[0].order, 31222);
  }
}

TEST_F(SpriteSorting, ThePaintersComparison) {
  struct Case {
    Vec3 a, b;
    int32_t expected;
    const char* what;
  };
  // Squares two units wide; bounds-only shapes, so the bottom edge is the ground line.
  const std::vector<Case> cases = {
      {{0, 0}, {0.5f, 1}, 1, "lower and overlapping: in front"},
      {{0.5f, 1}, {0, 0}, -1, "higher and overlapping: behind"},
      {{0, 0}, {2, 0.5f}, 0, "edges only touch: no order"},
      {{1.5f, 0}, {0, 0.5f}, 1, "to the right: its left end against the other's right end"},
  };
  for (const Case& each : cases) {
    const Ptr<SortedSprite> a = AddSprite(each.a, Sort::Auto, 1, 2);
    const Ptr<SortedSprite> b = AddSprite(each.b, Sort::Auto, 1, 2);
    Step(2);
    EXPECT_EQ(SpriteBase::CompareTransparencySort(*a, *b), each.expected) << each.what;
    DestroyNow(a->Owner());
    DestroyNow(b->Owner());
  }
}

TEST_F(SpriteSorting, TheFullSortPutsTheLowerSpriteInFront) {
  const Ptr<SortedSprite> back = AddSprite({0.5f, 1}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> front = AddSprite({0, 0}, Sort::Auto, 2, 2);
  const Ptr<SortedSprite> apart = AddSprite({10, 0}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return back->SortState() && front->SortState() && apart->SortState(); }));
  Step();
  EXPECT_EQ(Orders(front), (std::vector<int32_t>{31212, 31222}));
  // Highest ground first: back, then the two at the same height in the order they were listed; a sprite leaves a
  // step free above it.
  EXPECT_EQ(Orders(apart), std::vector<int32_t>{31192});
  EXPECT_EQ(Orders(back), std::vector<int32_t>{31172});
}

// The sprites tell of their new orders from the bottom up, in the order that the sort has just made, after a full
// sort as after a re-sort.
TEST_F(SpriteSorting, SortedSpritesAnnounceTheirOrdersFromTheBottomUp) {
  const Ptr<SortedSprite> back = AddSprite({0.5f, 1}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> front = AddSprite({0, 0}, Sort::Auto, 2, 2);
  const Ptr<SortedSprite> apart = AddSprite({10, 0}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return back->SortState() && front->SortState() && apart->SortState(); }));
  Step();
  std::vector<std::string> heard;
  std::vector<Subscription> subscriptions;
  for (const auto& [name, sprite] : {std::pair{"back", back}, {"front", front}, {"apart", apart}}) {
    subscriptions.push_back(sprite->OnLayerSort.Subscribe([&heard, name] { heard.emplace_back(name); }));
  }
  SpriteBase::LayerSortDirtyState = true;
  SortOut();
  EXPECT_THAT(heard, testing::ElementsAre("back", "apart", "front"));

  using Sorting = ::project::SpriteSorting;
  Sorting::s_CustomPairs[back->SceneHandle()].Set(Weak<SpriteBase>(apart.Get()), Weak<SpriteBase>(front.Get()));
  Sorting::s_PairScene = back->SceneHandle();
  Sorting::s_CustomRequested = true;
  heard.clear();
  SortOut();
  EXPECT_THAT(heard, testing::ElementsAre("back", "front", "apart"));
  Sorting::s_CustomPairs.Remove(back->SceneHandle());
}

TEST_F(SpriteSorting, OnOneGroundLineTheListDecidesAndAFootprintALittleLowerIsInFront) {
  // A narrow thing standing on the ground line of a wide one that it overlaps, as a flag before a sail. A sorting
  // offset moves the fixed bands alone: the one listed first stays in front. A footprint just below the line puts the
  // narrow one in front whichever came first.
  struct Case {
    bool narrowFirst;
    int32_t narrowOffset;
    bool footprint;
    bool narrowInFront;
  };
  const std::vector<Case> cases = {{true, 1, false, true},    {false, 1, false, false}, {true, -1, false, true},
                                   {false, -1, false, false}, {true, 0, true, true},    {false, 0, true, true}};
  for (const Case& each : cases) {
    Ptr<SortedSprite> wide, narrow;
    if (each.narrowFirst) narrow = AddSprite({0, 0}, Sort::Auto, 1, 1);
    wide = AddSprite({0, 0.5f}, Sort::Auto, 1, 2);
    if (!each.narrowFirst) narrow = AddSprite({0, 0}, Sort::Auto, 1, 1);
    narrow->sortingOffset = each.narrowOffset;
    if (each.footprint) {
      const Ptr<BoxCollider> ground = narrow->Owner()->AddComponent<BoxCollider>();
      ground->SetSize({1, 0.02f});
      ground->SetOffset({0, -0.51f});
      narrow->SetSize(ground);
    }
    ASSERT_TRUE(StepUntil([&] { return wide->SortState() && narrow->SortState(); }));
    Step();
    EXPECT_EQ(Orders(narrow)[0] > Orders(wide)[0], each.narrowInFront)
        << "listed " << (each.narrowFirst ? "first" : "second") << ", offset " << each.narrowOffset
        << (each.footprint ? ", with a footprint" : "");
    DestroyNow(wide->Owner());
    DestroyNow(narrow->Owner());
  }
}

TEST_F(SpriteSorting, SpritesOfAShipMovedAsItsSceneComesInAreSortedWhereTheyNowStand) {
  // A sail over the mast and a stall on the deck before it, each on a root of its own. The ship's roots are moved as
  // its scene comes in, and then the stall is placed anew, as the building display does: the stall must stay in
  // front, which it does only if the sail too is measured where it now stands.
  const Ptr<SortedSprite> sail = AddSprite({0, 0.5f}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> stall = AddSprite({0.2f, -0.2f}, Sort::Auto, 1, 1);
  ASSERT_TRUE(StepUntil([&] { return sail->SortState() && stall->SortState(); }));
  Step();
  ASSERT_GT(Orders(stall)[0], Orders(sail)[0]);

  const Vec3 shift{0, 5, 0};
  for (const Ptr<SortedSprite>& each : {sail, stall}) {
    const Ptr<Transform> root = each->Owner()->GetTransform();
    root->SetPosition(root->Position() + shift);
    SceneManager::ShipRootMoved.Raise(each->Owner(), shift, Vec3{});
  }
  stall->Owner()->BroadcastTransformChanged();
  ASSERT_TRUE(StepUntil([&] { return sail->SortState() && stall->SortState(); }));
  Step();
  EXPECT_GT(Orders(stall)[0], Orders(sail)[0]);
}

// The sort thread yields to everything else: named for the sprites, at the lowest priority there is.
TEST_F(SpriteSorting, TheSortThreadRunsAtTheLowestPriority) {
  const Ptr<SortedSprite> sprite = AddSprite({0, 0}, Sort::Auto);
  ASSERT_TRUE(StepUntil([&] { return sprite->SortState(); }));
  std::optional<int> nice;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "SpriteBase") continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's closing parenthesis, from the state on: nice is the 17th of them.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int index = 0; index < 17; ++index) fields >> field;
    nice = std::stoi(field);
  }
  ASSERT_TRUE(nice) << "no sort thread";
  EXPECT_EQ(*nice, 19);
}

TEST_F(SpriteSorting, ARequestedReSortPutsEachUpperSpriteOverItsLowerOneAndKeepsThatOrder) {
  // Apart from each other, so that only their heights order them: the higher one is drawn first.
  const Ptr<SortedSprite> high = AddSprite({0, 3}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> low = AddSprite({10, 0}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return high->SortState() && low->SortState(); }));
  Step();
  ASSERT_LT(Orders(high)[0], Orders(low)[0]);

  using Sorting = ::project::SpriteSorting;
  const auto reSort = [&] {
    Sorting::s_PairScene = high->SceneHandle();
    Sorting::s_CustomRequested = true;
    SortOut();
  };
  Sorting::s_CustomPairs[high->SceneHandle()].Set(Weak<SpriteBase>(high.Get()), Weak<SpriteBase>(low.Get()));
  reSort();
  EXPECT_GT(Orders(high)[0], Orders(low)[0]);
  // The next re-sort starts from the order that the last one left.
  Sorting::s_CustomPairs.Remove(high->SceneHandle());
  reSort();
  EXPECT_GT(Orders(high)[0], Orders(low)[0]);
}

// A re-sort asked for while a full sort goes out runs after it, on its order: a over b and b over c, which the full
// sort's one pass leaves unmet, hold after it. The orders applied are the re-sort's alone: no order of the full sort
// stands beside them, as if two textures shared one order.
TEST_F(SpriteSorting, AReSortThatFollowsAFullSortInItsJobMeetsEveryPairWithItsOwnOrders) {
  const Ptr<SortedSprite> a = AddSprite({0, 6}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> b = AddSprite({10, 3}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> c = AddSprite({20, 0}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return a->SortState() && b->SortState() && c->SortState(); }));
  Step();
  const std::vector<int32_t> aFirst = Orders(a), bFirst = Orders(b), cFirst = Orders(c);
  ASSERT_TRUE(aFirst < bFirst && bFirst < cFirst) << "the higher drawn first";

  using Sorting = ::project::SpriteSorting;
  auto& pairs = Sorting::s_CustomPairs[a->SceneHandle()];
  pairs.Set(Weak<SpriteBase>(a.Get()), Weak<SpriteBase>(b.Get()));
  pairs.Set(Weak<SpriteBase>(b.Get()), Weak<SpriteBase>(c.Get()));
  Sorting::s_PairScene = a->SceneHandle();
  Sorting::s_CustomRequested = true;
  SpriteBase::LayerSortDirtyState = true;
  SortOut();
  EXPECT_EQ(Orders(a), cFirst);
  EXPECT_EQ(Orders(b), bFirst);
  EXPECT_EQ(Orders(c), aFirst);
  Sorting::s_CustomPairs.Remove(a->SceneHandle());
}

TEST_F(SpriteSorting, ACycleThatSortsNothingForgetsWhoseScenesPairsToApply) {
  const Ptr<SortedSprite> high = AddSprite({0, 3}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> low = AddSprite({10, 0}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return high->SortState() && low->SortState(); }));
  Step();
  // A re-sort asked for with no sorted list to work on sends nothing out.
  using Sorting = ::project::SpriteSorting;
  Sorting::s_Sorted.clear();
  Sorting::s_CustomPairs[high->SceneHandle()].Set(Weak<SpriteBase>(high.Get()), Weak<SpriteBase>(low.Get()));
  Sorting::s_PairScene = high->SceneHandle();
  Sorting::s_CustomRequested = true;
  Step();
  // So the full sort that comes next is asked for by no pair.
  SpriteBase::LayerSortDirtyState = true;
  SortOut();
  EXPECT_LT(Orders(high)[0], Orders(low)[0]);
  Sorting::s_CustomPairs.Remove(high->SceneHandle());
}

TEST_F(SpriteSorting, MovingSpritesWaitWhileASortIsOut) {
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 1);
  moving->Renderers()[0]->sortingOrder = 7;
  ::project::SpriteSorting::s_FullBusy = true;
  Step(3);
  EXPECT_EQ(Orders(moving), std::vector<int32_t>{7});
  ::project::SpriteSorting::s_FullBusy = false;
  Step(3);
  EXPECT_EQ(Orders(moving), std::vector<int32_t>{31231});
}

TEST_F(SpriteSorting, AMovingSpriteAloneEndsAtTheTopOfTheWindow) {
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 2);
  Step(3);
  EXPECT_EQ(Orders(moving), (std::vector<int32_t>{31230, 31231}));
}

TEST_F(SpriteSorting, AMovingSpriteStandsBetweenWhatItIsInFrontOfAndBehind) {
  const Ptr<SortedSprite> behind = AddSprite({0, 1}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> inFront = AddSprite({0, -1}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return behind->SortState() && inFront->SortState(); }));
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 1, 2);
  Step(3);
  const int32_t order = Orders(moving)[0];
  EXPECT_EQ(order, Orders(inFront)[0] - 1);
  EXPECT_GT(order, Orders(behind)[0]);

  // Walking down past the other, it comes in front of it.
  moving->SetPosition({0, -2, 0});
  Step(3);
  EXPECT_GT(Orders(moving)[0], Orders(inFront)[0]);
}

// Two sprites whose orders contradict where a moving sprite stands between them: it records that the one it stands
// behind must be drawn over the one it stands in front of, and the re-sort that this asks for makes it so.
TEST_F(SpriteSorting, AMovingSpriteBetweenTwoContradictingOrdersAsksForAReSortOfThem) {
  const Ptr<SortedSprite> behind = AddSprite({0, 1}, Sort::Auto, 1, 2);
  const Ptr<SortedSprite> inFront = AddSprite({0, -1}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return behind->SortState() && inFront->SortState(); }));
  Step();
  behind->Renderers()[0]->sortingOrder = Orders(inFront)[0] + 5;

  using Sorting = ::project::SpriteSorting;
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 1, 2);
  Step();
  const Weak<SpriteBase>* lower = Sorting::s_CustomPairs[inFront->SceneHandle()].Find(Weak<SpriteBase>(inFront.Get()));
  ASSERT_TRUE(lower);
  EXPECT_TRUE(Same(*lower, behind));

  Step(3);
  SortOut();
  EXPECT_GT(Orders(inFront)[0], Orders(behind)[0]);
  EXPECT_EQ(Orders(moving)[0], Orders(inFront)[0] - 1);
  Sorting::s_CustomPairs.Remove(inFront->SceneHandle());
}

// A moving sprite whose orders stand in the way of another one's is placed first, and no re-sort is asked for.
TEST_F(SpriteSorting, AMovingSpriteInTheWayOfAnotherIsPlacedFirst) {
  const Ptr<SortedSprite> inFront = AddSprite({0, -1}, Sort::Auto, 1, 2);
  ASSERT_TRUE(StepUntil([&] { return inFront->SortState(); }));
  const Ptr<MovingSprite> other = AddSprite<MovingSprite>({0, -2}, Sort::Auto, 1, 2);
  Step(3);
  ASSERT_GT(Orders(other)[0], Orders(inFront)[0]) << "it stands in front of the sprite";

  // It walks behind, and a second moving sprite comes between the two.
  other->SetPosition({0, 1, 0});
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 1, 2);
  Step();
  using Sorting = ::project::SpriteSorting;
  EXPECT_FALSE(Sorting::s_CustomPairs[inFront->SceneHandle()].Find(Weak<SpriteBase>(inFront.Get())));
  EXPECT_LE(Orders(other)[0], Orders(moving)[0]);
  EXPECT_LT(Orders(moving)[0], Orders(inFront)[0]);
  Sorting::s_CustomPairs.Remove(inFront->SceneHandle());
}

TEST_F(SpriteSorting, AWalkingSpriteOfAFixedSortTypeKeepsItsOrders) {
  const Ptr<MovingSprite> lowest = AddSprite<MovingSprite>({0, 0}, Sort::Lowest, 2);
  lowest->InitializeSortingLayer();
  const Ptr<MovingSprite> untouched = AddSprite<MovingSprite>({1, 0}, Sort::None, 1);
  untouched->Renderers()[0]->sortingOrder = 7;
  Step(3);
  const std::vector<int32_t> orders = Orders(lowest);
  lowest->SetPosition({0, -2, 0});
  untouched->SetPosition({1, -2, 0});
  Step(3);
  EXPECT_EQ(Orders(lowest), orders);
  EXPECT_LT(orders[0], 0) << "still at the bottom of its layer";
  EXPECT_EQ(Orders(untouched), std::vector<int32_t>{7});
}

TEST_F(SpriteSorting, PausedSortingFreezesOrders) {
  SpriteBase::LayerSortPause = true;
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 1);
  moving->Renderers()[0]->sortingOrder = 7;
  Step(3);
  EXPECT_EQ(Orders(moving), std::vector<int32_t>{7});
  SpriteBase::LayerSortPause = false;
  Step(3);
  EXPECT_EQ(Orders(moving), std::vector<int32_t>{31231});
}

// A sprite that loses a renderer while its sort is out takes the orders of the renderers it still has.
TEST_F(SpriteSorting, ARendererTakenAwayWhileTheSortIsOutIsPassedOver) {
  const Ptr<SortedSprite> sprite = AddSprite({0, 0}, Sort::Auto, 2, 2);
  Step();
  ASSERT_FALSE(sprite->SortState()) << "its sort is still out";
  sprite->SetRenderers({sprite->Renderers()[0]});
  SortOut();
  EXPECT_TRUE(sprite->SortState());
  EXPECT_EQ(Orders(sprite).size(), 1u);
}

// A renderer destroyed under a sorted sprite is gone from the orders, and its memory is not read after its frame.
TEST_F(SpriteSorting, ARendererDestroyedUnderAMovingSpriteIsLeftOut) {
  const Ptr<MovingSprite> moving = AddSprite<MovingSprite>({0, 0}, Sort::Auto, 2);
  Step(3);
  const Ptr<SceneObject> part = moving->Renderers()[0]->Owner();
  Destroy(part);
  Step(2);
  moving->SetPosition({0, -1, 0});
  Step(3);
  ASSERT_EQ(moving->Renderers().size(), 2u);
  EXPECT_FALSE(moving->Renderers()[0]);
  EXPECT_EQ(moving->Renderers()[1]->sortingOrder, 31230);
}

}  // namespace
}  // namespace project
