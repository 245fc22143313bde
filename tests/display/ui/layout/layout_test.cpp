/*
 * Checks how layout components measure, size and place rectangles, and how much work that costs. A
 * test builds a small tree of groups, elements and fitters, lets a flush or a frame run the
 * pending layout, and compares the resulting boxes. Widths are settled before heights, since a
 * height may depend on the width given. The shared counters in UIUpdate show that a settled tree
 * costs nothing more and that one change costs the same in a short list as in a long one. The last
 * test compares incremental results with a full layout after each of many random changes.
 */
#include "display/common.h"
#include "display/ui/layout/grid_group.h"
#include "display/ui/layout/layout_element.h"
#include "display/ui/layout/linear_group.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/layout/zoom_to_fit.h"
#include "display/ui/ui_update.h"
#include "support/display/ui_test.h"

#include <random>

namespace display {
namespace {

using testing::ElementsAre;

/// Like a wrapped text: the narrower, the higher.
class Paragraph : public UIComponent, public ILayoutElement {
  REFLECTED(Paragraph);

  // The height is worked out from the width that the rectangle has at that moment: 10 at 600 wide,
  // 20 at 300, 60 at 100. Measured before its width is set, it would answer for the old width.
  LayoutSizes MeasureLayout(Axis axis) override {
    return {.preferred = axis == Axis::Horizontal ? 600 : 6000 / GetRectTransform()->Size().x};
  }
};

/// Asks, each time that it is measured, to be a pixel wider than it is, up to 1000: a layout that never settles.
class Restless : public UIComponent, public ILayoutElement {
  REFLECTED(Restless);

  // Marks itself dirty in the middle of being measured, so each pass calls for another. From a
  // width of 100 it would take some 900 passes to come to rest.
  LayoutSizes MeasureLayout(Axis axis) override {
    if (axis == Axis::Vertical) return {.preferred = 10};
    const float width = GetRectTransform()->Size().x;
    if (width < 1000) Layout::MarkDirty(GetRectTransform());
    return {.preferred = std::min(width + 1, 1000.f)};
  }
};

/// Asks for less room than a paragraph, at the same priority.
class Badge : public UIComponent, public ILayoutElement {
  REFLECTED(Badge);

  // Gives the same answer for both axes.
  LayoutSizes MeasureLayout(Axis) override { return {.preferred = 400}; }
};

class LayoutTest : public UITest {
 protected:
  // The controls flag says whether the group sets its children's sizes or just places them. It
  // reaches linear groups alone; for a grid it has no effect.
  template <class Group>
  static Ptr<Group> AddGroup(Ptr<SceneItem> parent, Vec2 size, bool controls = true) {
    const Ptr<Group> group = AddRect(parent, "group", {}, size)->Owner()->AddComponent<Group>();
    if constexpr (std::derived_from<Group, LinearGroup>) {
      for (Axis axis : kAxes) group->SetControls(axis, controls);
    }
    return group;
  }

  // The sizes are minimum, preferred and flexible, in that order. Unless told otherwise an element
  // is 10 high, which is the height in most of the boxes expected below.
  static Ptr<LayoutElement> AddElement(Ptr<SceneItem> parent, LayoutSizes width,
                                       LayoutSizes height = {.preferred = 10}) {
    const auto element = AddImage(parent, "element")->Owner()->AddComponent<LayoutElement>();
    element->SetSizes(Axis::Horizontal, width);
    element->SetSizes(Axis::Vertical, height);
    return element;
  }

  // Finds the fitter before adding one, so that calls for both axes set up the same component.
  static void FitAlong(Ptr<SceneItem> item, Axis axis) {
    item->Owner()->FindOrAddComponent<SizeFitter>()->SetFit(axis, Fit::Preferred);
  }

  /// The active children, with y counted down from the parent's top left corner.
  static std::vector<Rect> Boxes(Ptr<SceneItem> parent) {
    // Pending layout has to run first, or the boxes would be those from before the change under
    // test.
    UIUpdate::Flush();
    const Rect outer = RectTransform::Of(parent)->WorldRect();
    std::vector<Rect> boxes;
    for (Ptr<SceneObject> child : parent->Owner()->Children()) {
      // World rectangles have y going up, so the distance down is taken between the two top edges.
      const Rect box = RectTransform::Of(child)->WorldRect();
      if (child->ActiveSelf()) boxes.push_back({box.x - outer.x, outer.Max().y - box.Max().y, box.width, box.height});
    }
    return boxes;
  }

  static int64_t WorkOfAFrame() {
    // The counters add up and are not reset here, so the work of one frame is the difference. Zero
    // means that the frame found nothing stale.
    const UIUpdate::Work before = UIUpdate::workDone;
    StepFrames();
    return UIUpdate::workDone.layouts - before.layouts + UIUpdate::workDone.meshes - before.meshes;
  }
};

TEST_F(LayoutTest, TheHighestPriorityThatGivesASizeDecidesItEvenWhenItIsNothing) {
  const Ptr<RectTransform> rect = AddRect(canvas, "text");
  rect->Owner()->AddComponent<Paragraph>();
  const auto element = rect->Owner()->AddComponent<LayoutElement>();
  EXPECT_EQ(Layout::Measure(*rect, Axis::Horizontal).preferred, 600) << "the element gives no size of its own";
  // A preferred size of 0 is still a size given: it hides the paragraph's 600, which an unset one
  // does not.
  element->SetSizes(Axis::Horizontal, {.preferred = 0});
  UIUpdate::Flush();
  EXPECT_EQ(Layout::Measure(*rect, Axis::Horizontal).preferred, 0);
}

TEST_F(LayoutTest, OfSizesGivenAtOnePriorityTheLargestCounts) {
  const Ptr<RectTransform> rect = AddRect(canvas, "text");
  rect->Owner()->AddComponent<Paragraph>();
  // Added last and asking for 400, the badge must not replace the 600: neither order nor count
  // decides, just the larger size.
  rect->Owner()->AddComponent<Badge>();
  EXPECT_EQ(Layout::Measure(*rect, Axis::Horizontal).preferred, 600);
}

TEST_F(LayoutTest, ALineDealsOutMinimumThenPreferredThenFlexibleRoom) {
  const auto row = AddGroup<HorizontalGroup>(canvas, {0, 10});
  row->SetSpacing(10);
  AddElement(row, {20, 60, 1});
  AddElement(row, {30, 50, 3});
  // The minimums take 60 with the spacing and the preferred sizes 120. A room of 10 still gives
  // the minimums, and the children stick out. At 90, 30 is left over the minimums for the 40 and
  // 20 still wanted, so each gets half: 20 + 20 and 30 + 10. At 200 the 80 beyond the preferred
  // sizes is shared 1 to 3, which gives 60 + 20 and 50 + 60.
  const struct {
    float room, first, second;
  } cases[] = {{10, 20, 30}, {90, 40, 40}, {120, 60, 50}, {200, 80, 110}};
  for (const auto& [room, first, second] : cases) {
    row->GetRectTransform()->SetSize(Axis::Horizontal, room);
    EXPECT_THAT(Boxes(row), ElementsAre(Rect{0, 0, first, 10}, Rect{first + 10, 0, second, 10})) << room;
  }
}

// Spacing lies between the children along the line; across it, the group is as large as its largest child.
TEST_F(LayoutTest, SpacingCountsOnlyAlongTheLine) {
  const auto row = AddGroup<HorizontalGroup>(canvas, {});
  row->SetSpacing(100);
  FitAlong(row, Axis::Horizontal);
  FitAlong(row, Axis::Vertical);
  AddElement(row, {.preferred = 20});
  AddElement(row, {.preferred = 30}, {.preferred = 15});
  AddElement(row, {.preferred = 40});
  // 20 + 30 + 40 and two gaps of 100 make 290; the height is the largest of 10, 15 and 10. The
  // flush comes first in the comma expression, so the size read is the new one.
  EXPECT_EQ((UIUpdate::Flush(), row->GetRectTransform()->Size()), (Vec2{290, 15}));
}

// Expanding along one axis makes every child take a share of the spare room there, and only there.
TEST_F(LayoutTest, EachAxisExpandsTheChildrenOnItsOwn) {
  const auto row = AddGroup<HorizontalGroup>(canvas, {200, 40});
  row->SetSpacing(10);
  AddElement(row, {20, 60, 0});
  AddElement(row, {30, 50, 0});
  EXPECT_THAT(Boxes(row), ElementsAre(Rect{0, 0, 60, 10}, Rect{70, 0, 50, 10}));
  row->SetExpands(Axis::Horizontal, true);
  // Preferred sizes and spacing use 120 of the 200. With a flexible size of 0 on both, the other
  // 80 is split evenly, 40 each.
  EXPECT_THAT(Boxes(row), ElementsAre(Rect{0, 0, 100, 10}, Rect{110, 0, 90, 10}));
  row->SetExpands(Axis::Vertical, true);
  EXPECT_THAT(Boxes(row), ElementsAre(Rect{0, 0, 100, 40}, Rect{110, 0, 90, 40}));
}

TEST_F(LayoutTest, UncontrolledChildrenKeepTheirSizesAndFollowTheHierarchy) {
  const auto column = AddGroup<VerticalGroup>(canvas, {100, 100}, /*controls=*/false);
  column->SetPadding({.right = 4, .bottom = 6});
  column->SetAlignment(Alignment::BottomRight);
  const auto a = AddRect(column, "a", {}, {20, 10}), b = AddRect(column, "b", {}, {40, 30});
  // The padding leaves a corner at 96, 94. The children are 40 high together, so they start at 54,
  // and each is pushed right by its own width: 96 - 20 and 96 - 40.
  EXPECT_THAT(Boxes(column), ElementsAre(Rect{76, 54, 20, 10}, Rect{56, 64, 40, 30}));

  // Now 30 + 20 high, the column starts at 44, with b first because the sibling order decides.
  b->Owner()->SetSiblingIndex(0);
  a->SetSizeDelta({10, 20});
  EXPECT_THAT(Boxes(column), ElementsAre(Rect{56, 44, 40, 30}, Rect{86, 74, 10, 20}));
  a->Owner()->SetActive(false);
  EXPECT_THAT(Boxes(column), ElementsAre(Rect{56, 64, 40, 30}));
  a->Owner()->SetActive(true);
  a->Owner()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
  // Here a is active again but ignored, so b is where it was with a inactive. It is the first box
  // since it was made the first sibling; the box of a is not checked, as the group no longer
  // places it.
  EXPECT_EQ(Boxes(column)[0], (Rect{56, 64, 40, 30}));
}

TEST_F(LayoutTest, AnAlignmentPlacesAcrossAndDownEachByItsOwnPart) {
  const auto column = AddGroup<VerticalGroup>(canvas, {100, 100}, /*controls=*/false);
  AddRect(column, "a", {}, {20, 10});
  // A name that gives one side is centred on the other axis: Left puts the child at (100 - 10) / 2
  // = 45 down, and Bottom at (100 - 20) / 2 = 40 across.
  const std::pair<Alignment, Rect> cases[] = {{Alignment::TopLeft, {0, 0, 20, 10}},
                                              {Alignment::TopRight, {80, 0, 20, 10}},
                                              {Alignment::Left, {0, 45, 20, 10}},
                                              {Alignment::Bottom, {40, 90, 20, 10}}};
  for (const auto& [alignment, box] : cases) {
    column->SetAlignment(alignment);
    EXPECT_THAT(Boxes(column), ElementsAre(box)) << static_cast<int>(alignment);
  }
}

TEST_F(LayoutTest, HeightsFollowWidthsThroughNestedGroupsInOneFrame) {
  const auto outer = AddGroup<VerticalGroup>(canvas, {200, 0});
  FitAlong(outer, Axis::Vertical);
  // The paragraph is two groups deep, so its height is known once the width has come down through
  // both, and must then go up again to the outer fitter.
  AddRect(AddGroup<VerticalGroup>(outer, {}), "text")->Owner()->AddComponent<Paragraph>();
  AddElement(outer, {.preferred = 50});
  EXPECT_THAT(Boxes(outer), ElementsAre(Rect{0, 0, 200, 30}, Rect{0, 30, 50, 10}));

  outer->GetRectTransform()->SetSize(Axis::Horizontal, 100);
  StepFrames();
  // At 100 wide the paragraph is 6000 / 100 = 60 high, and the element adds 10. A single frame has
  // to get there, and the next must find nothing left to do.
  EXPECT_EQ(outer->GetRectTransform()->Size(), (Vec2{100, 70}));
  EXPECT_EQ(WorkOfAFrame(), 0);
}

// A banner fitted to its text, up to a width: a longer text wraps within that width, and the banner grows downwards.
TEST_F(LayoutTest, AFitterMakesNoMoreThanItsMostAndTheHeightFollows) {
  const auto banner = AddGroup<HorizontalGroup>(canvas, {});
  FitAlong(banner, Axis::Horizontal);
  FitAlong(banner, Axis::Vertical);
  AddRect(banner, "text")->Owner()->AddComponent<Paragraph>();
  EXPECT_EQ((UIUpdate::Flush(), banner->GetRectTransform()->Size()), (Vec2{600, 10}));

  // The 0 sets no limit for the height, which grows from 10 to 6000 / 300 = 20.
  banner->Owner()->FindComponent<SizeFitter>()->SetMost({300, 0});
  EXPECT_THAT(Boxes(banner), ElementsAre(Rect{0, 0, 300, 20}));
  EXPECT_EQ(banner->GetRectTransform()->Size(), (Vec2{300, 20}));
}

TEST_F(LayoutTest, ARectThatItsFitterSizedIsReportedAsLaidOut) {
  const Ptr<RectTransform> text = AddRect(canvas, "text");
  text->Owner()->AddComponent<Paragraph>();
  FitAlong(text, Axis::Horizontal);
  std::vector<Weak<RectTransform>> rebuilt;
  // The span does not own the rectangles, so they are copied to be looked at after the call.
  const Subscription listening = UIUpdate::OnLayoutComplete.Subscribe(
      [&](std::span<const Weak<RectTransform>> rects) { rebuilt.assign(rects.begin(), rects.end()); });
  StepFrames();
  EXPECT_EQ(text->Size().x, 600);
  EXPECT_THAT(rebuilt, ElementsAre(Weak<RectTransform>(text)));
}

TEST_F(LayoutTest, AGridWrapsByItsWidthOrItsConstraint) {
  const auto grid = AddGroup<GridGroup>(canvas, {70, 0});
  grid->SetCellSize({30, 20});
  grid->SetSpacing({10, 5});
  FitAlong(grid, Axis::Vertical);
  for (int i = 0; i < 3; ++i) AddRect(grid, "cell");
  // A width of 70 holds exactly 30 + 10 + 30, two columns; the third cell starts a second row,
  // which makes the height 20 + 5 + 20 = 45.
  EXPECT_THAT(Boxes(grid), ElementsAre(Rect{0, 0, 30, 20}, Rect{40, 0, 30, 20}, Rect{0, 25, 30, 20}));
  EXPECT_EQ(grid->GetRectTransform()->Size().y, 45);

  grid->GetRectTransform()->SetSize(Axis::Horizontal, 110);
  EXPECT_EQ(Boxes(grid)[2], (Rect{80, 0, 30, 20}));
  // With the rows fixed the cells run down each column first: the second lies under the first, and
  // the third opens a new column.
  grid->SetConstraint(GridGroup::Constraint::Rows, 2);
  EXPECT_THAT(Boxes(grid), ElementsAre(Rect{0, 0, 30, 20}, Rect{0, 25, 30, 20}, Rect{40, 0, 30, 20}));
}

// Aligned, the grid moves as a block: across by the width of its columns, down by the height of its rows.
TEST_F(LayoutTest, AGridIsAlignedByTheExtentOfItsColumnsAndRows) {
  const auto grid = AddGroup<GridGroup>(canvas, {200, 100});
  grid->SetCellSize({30, 20});
  grid->SetSpacing({10, 5});
  grid->SetAlignment(Alignment::Center);
  for (int i = 0; i < 3; ++i) AddRect(grid, "cell");
  // There is room for five columns, but the three in use count: they are 110 wide, which leaves
  // (200 - 110) / 2 = 45 on the left.
  EXPECT_THAT(Boxes(grid), ElementsAre(Rect{45, 40, 30, 20}, Rect{85, 40, 30, 20}, Rect{125, 40, 30, 20}));
  grid->GetRectTransform()->SetSize(Axis::Horizontal, 70);
  // Two columns fill the 70, and two rows of 45 in all leave 27.5 above. The third cell stays in
  // the left column and is not centred by itself.
  EXPECT_THAT(Boxes(grid), ElementsAre(Rect{0, 27.5f, 30, 20}, Rect{40, 27.5f, 30, 20}, Rect{0, 52.5f, 30, 20}));
}

// Left to choose its columns, a grid that sizes itself asks for a square, and then its rows follow that width.
TEST_F(LayoutTest, AFlexibleGridThatFitsItselfTakesASquare) {
  const auto grid = AddGroup<GridGroup>(canvas, {70, 0});
  grid->SetCellSize({30, 20});
  grid->SetSpacing({10, 5});
  FitAlong(grid, Axis::Horizontal);
  FitAlong(grid, Axis::Vertical);
  for (int i = 0; i < 5; ++i) AddRect(grid, "cell");
  UIUpdate::Flush();
  // Five cells need three columns to come near a square, so the width is 3 * 30 + 2 * 10 = 110 and
  // not the 70 it began with. Two rows then make 45.
  EXPECT_EQ(grid->GetRectTransform()->Size(), (Vec2{110, 45}));
  EXPECT_EQ(Boxes(grid)[3], (Rect{0, 25, 30, 20}));
}

TEST_F(LayoutTest, GroupsAndFittersRunAtOnceOnRequestEvenWhileInactive) {
  const auto row = AddGroup<HorizontalGroup>(canvas, {500, 500});
  FitAlong(row, Axis::Horizontal);
  const auto first = AddElement(row, {.preferred = 30}), second = AddElement(row, {.preferred = 40});
  StepFrames();
  // The first round runs on an active row and ends by switching it off, so the second shows the
  // same for an inactive one. No flush or frame runs in between.
  for (const float width : {60, 80}) {
    first->SetSizes(Axis::Horizontal, {.preferred = width});
    // The fitter goes first: it sets the row's width, which the group then deals out to the
    // children.
    row->FindComponent<SizeFitter>()->ApplyLayout(Axis::Horizontal);
    row->ApplyLayout(Axis::Horizontal);
    EXPECT_EQ(row->GetRectTransform()->Size().x, width + 40);
    EXPECT_EQ(second->GetRectTransform()->OffsetMin().x, width);
    row->Owner()->SetActive(false);
  }
}

TEST_F(LayoutTest, AZoomedPlaneCoversItsParentAndIsLaidOutNoSmallerThanItsReference) {
  const auto parent = AddRect(canvas, "parent", {}, {1280, 720});
  const auto plane = AddRect(parent, "plane");
  plane->Owner()->AddComponent<ZoomToFit>()->referenceResolution = {720, 720};
  const auto corner = AddImage(plane, "corner", {}, {40, 40});
  // Held by the parent's upper right corner, 20 in from each side, a 40 by 40 image just touches
  // both edges; any error in the plane's scale or place would move it away from them.
  corner->GetRectTransform()->SetAnchors({1, 1}, {1, 1});
  corner->GetRectTransform()->SetAnchoredPosition({-20, -20});
  const auto near = [](Vec2 a, Vec2 b) { return (a - b).Length() < 0.01f; };
  // Tall, square, wide, and no larger than the reference: the plane never zooms out.
  const struct {
    // The zoom is the smaller of the two ratios of room to reference, and at least 1. For 1280 by
    // 2880 these are 1.78 and 4, so the plane is laid out at 720 by 1620 and drawn 1.78 times as
    // large; for 2560 by 720 the height allows 1, so nothing is zoomed.
    Vec2 room, laidOut;
  } cases[] = {{{360, 1600}, {360, 1600}},
               {{1280, 2880}, {720, 1620}},
               {{1440, 1440}, {720, 720}},
               {{2560, 720}, {2560, 720}},
               {{600, 500}, {600, 500}}};
  for (const auto& [room, laidOut] : cases) {
    SCOPED_TRACE(testing::Message() << room.x << " by " << room.y);
    parent->SetSizeDelta(room);
    StepFrames();
    EXPECT_TRUE(near(plane->Size(), laidOut));
    const Rect covered = parent->WorldRect(), drawn = plane->WorldRect();
    EXPECT_TRUE(near(drawn.Min(), covered.Min()) && near(drawn.Max(), covered.Max()));
    const Rect button = corner->GetRectTransform()->WorldRect();
    EXPECT_TRUE(near(button.Max(), covered.Max()));
    EXPECT_NEAR(button.width, 40 * room.x / laidOut.x, 0.01f);
    EXPECT_TRUE(IsReachable(corner));
  }
  // A reference without a width or a height gives no zoom, however much room there is.
  EXPECT_EQ(ZoomToFit::ZoomFor({1440, 1440}, {0, 720}), 1);
  EXPECT_EQ(ZoomToFit::ZoomFor({1440, 1440}, {720, 0}), 1);
  // Switching the component off gives the plane its parent's size and place at once, without a
  // frame in between.
  plane->Owner()->FindComponent<ZoomToFit>()->SetEnabled(false);
  EXPECT_TRUE(near(plane->Size(), parent->Size()));
  EXPECT_TRUE(near(plane->WorldRect().Min(), parent->WorldRect().Min()));
}

TEST_F(LayoutTest, TheWorkForOneChangeDoesNotGrowWithTheListAndIsReported) {
  std::vector<int64_t> work;
  for (const int rows : {3, 300}) {
    const auto list = AddGroup<VerticalGroup>(canvas, {400, 0});
    FitAlong(list, Axis::Vertical);
    Ptr<LayoutElement> label;
    // Each label sits in a row of its own, and the variable ends up with the one in the last row,
    // the one changed below.
    for (int i = 0; i < rows; ++i) label = AddElement(AddGroup<HorizontalGroup>(list, {}), {.preferred = 50});
    // The new list has to settle first, or building it would count as work of the change.
    StepFrames();
    EXPECT_EQ(WorkOfAFrame(), 0);

    std::vector<Weak<RectTransform>> rebuilt;
    const Subscription listening = UIUpdate::OnLayoutComplete.Subscribe(
        [&](std::span<const Weak<RectTransform>> rects) { rebuilt.assign(rects.begin(), rects.end()); });
    label->SetSizes(Axis::Horizontal, {.preferred = 70});
    work.push_back(WorkOfAFrame());
    EXPECT_EQ(label->GetRectTransform()->Size().x, 70);
    EXPECT_THAT(rebuilt, testing::Contains(Weak<RectTransform>(label->GetRectTransform()->ParentRect())));
    EXPECT_THAT(rebuilt, testing::Not(testing::Contains(Weak<RectTransform>(label->GetRectTransform()))))
        << "the label has neither a group nor a fitter";
  }
  // The first list is still on the canvas when the second is measured, and it must add nothing
  // either.
  EXPECT_EQ(work[0], work[1]);
}

TEST_F(LayoutTest, BadNumbersAndRivalControllersSettle) {
  const auto row = AddGroup<HorizontalGroup>(canvas, {NAN, 100});
  row->SetSpacing(NAN);
  row->SetPadding({.left = INFINITY});
  row->SetExpands(Axis::Vertical, true);
  AddElement(row, {NAN, INFINITY, NAN});
  // Each value is finite, but two of them together exceed the range of a float, so sums within the
  // row become infinite.
  AddElement(row, {3e38f, 3e38f, 3e38f});
  AddElement(row, {3e38f, 3e38f, 3e38f});
  const auto fitted = AddElement(row, {.preferred = 5}, {.preferred = 25});
  // Row and fitter both want to set this height: expanding asks for the row's 100, the fitter for
  // 25. The fitter must win, and the two must not go on overwriting each other in later frames.
  FitAlong(fitted, Axis::Vertical);
  const auto grid = AddGroup<GridGroup>(row, {});
  grid->SetCellSize({0, NAN});
  AddRect(grid, "cell");

  StepFrames();
  EXPECT_EQ(WorkOfAFrame(), 0);
  EXPECT_EQ(fitted->GetRectTransform()->Size().y, 25);
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

// Layouts that keep undoing each other are given up on for the frame, which goes on, and taken up again the next.
TEST_F(LayoutTest, ALayoutThatNeverSettlesIsLeftForTheNextFrame) {
  const Ptr<RectTransform> rect = AddRect(canvas, "restless", {}, {100, 10});
  rect->Owner()->AddComponent<Restless>();
  FitAlong(rect, Axis::Horizontal);
  StepFrames();
  const float afterOne = rect->Size().x;
  // It grows by one with each pass from 100, so staying under 120 shows that a frame stops after a
  // small number of passes.
  EXPECT_LT(afterOne, 120);
  StepFrames();
  EXPECT_GT(rect->Size().x, afterOne);
}

TEST_F(LayoutTest, AfterAnyChangeTheResultIsThatOfLayingOutEverything) {
  // The fixed seed gives the same run of numbers each time, so a failing step can be met again.
  std::mt19937 random(1);
  auto below = [&](size_t limit) { return random() % limit; };
  auto size = [&] { return static_cast<float>(below(80)); };
  auto axis = [&] { return kAxes[below(2)]; };

  // Both lists start with one entry and never shrink, so a random pick always has something to
  // choose from; a limit of 0 would be a division by zero.
  std::vector<Ptr<LayoutGroup>> groups{AddGroup<VerticalGroup>(canvas, {600, 600})};
  std::vector<Ptr<LayoutElement>> elements{AddElement(groups[0], {})};
  auto group = [&] { return groups[below(groups.size())]; };
  auto element = [&] { return elements[below(elements.size())]; };
  // Groups are added under groups and never moved, and just elements change parent, so no group
  // can end up inside itself.
  const std::function<void()> changes[] = {
      [&] { groups.push_back(AddGroup<HorizontalGroup>(group(), {size(), size()}, below(3) != 0)); },
      [&] { groups.push_back(AddGroup<VerticalGroup>(group(), {size(), size()}, below(3) != 0)); },
      [&] { groups.push_back(AddGroup<GridGroup>(group(), {size(), size()})); },
      [&] { elements.push_back(AddElement(group(), {size(), size()})); },
      [&] { element()->SetSizes(axis(), {size(), size(), static_cast<float>(below(2))}); },
      [&] { element()->GetRectTransform()->SetSize(axis(), size()); },
      [&] { element()->Owner()->SetActive(below(2)); },
      [&] { element()->Owner()->SetParent(group()->Owner()); },
      [&] { group()->GetRectTransform()->SetSize(axis(), size() * 5); },
      [&] { FitAlong(group(), axis()); },
  };
  auto picture = [&] {
    UIUpdate::Flush();
    std::vector<Rect> boxes;
    for (Ptr<RectTransform> rect : canvas->FindAllInChildren<RectTransform>()) boxes.push_back(rect->WorldRect());
    return boxes;
  };

  // Each step makes one change and lets the incremental layout handle it, then marks everything
  // stale and lays it all out again. Were a change to leave out something that depends on it, the
  // two pictures would differ. The asserts stop at the first bad step, since later ones build on
  // it.
  for (int step = 0; step < 300; ++step) {
    changes[below(std::size(changes))]();
    const std::vector<Rect> incremental = picture();
    ASSERT_EQ(WorkOfAFrame(), 0) << step;
    for (Ptr<LayoutElement> each : elements) Layout::MarkDirty(each->GetRectTransform());
    for (Ptr<LayoutGroup> each : groups) each->MarkStale();
    ASSERT_EQ(picture(), incremental) << step;
  }
}

}  // namespace
}  // namespace display
