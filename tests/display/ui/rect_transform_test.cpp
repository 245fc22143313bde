/*
 * Checks that a rectangle's anchors, offsets, pivot, size and world position stay one consistent
 * whole, whichever of them is written. Most results are read straight after a setter, with no
 * frame between, and even on inactive objects. The other tests cover what is kept on a change of
 * parent, when the change hook runs, and input that is not finite.
 */
#include "display/common.h"
#include "engine/scene/instantiate.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

// Hands the change hook on to a function that the test supplies.
class ResizeWatcher : public UIComponent {
  REFLECTED(ResizeWatcher);

 public:
  Action onChange;

 private:
  void OnRectChanged() override { onChange(); }
};

using RectTransformTest = UITest;

TEST_F(RectTransformTest, AllViewsOfTheRectangleAgreeAtOnce) {
  const auto parent = AddRect(canvas, "parent", {}, {400, 200});
  const auto child = AddRect(parent, "child");
  const auto grandchild = AddRect(child, "grandchild");
  grandchild->Stretch();
  child->Owner()->SetActive(false);

  child->SetAnchors({0, 0}, {0.5f, 1});
  child->SetPivot({0, 1});
  child->SetOffsets({10, 20}, {-30, -40});
  // The parent reaches from -200, -100 to 200, 100, and the anchors span its left half. The
  // offsets move those edges to -190 and -30 across, -80 and 60 up, so the size is 160 by 140. The
  // local rectangle is counted from the pivot, the top left corner.
  EXPECT_EQ(child->LocalRect(), (Rect{0, -140, 160, 140}));
  EXPECT_EQ(child->LocalPosition(), (Vec3{-190, 60, 0}));
  EXPECT_EQ(child->AnchoredPosition(), (Vec2{10, -40}));
  EXPECT_EQ(child->SizeDelta(), (Vec2{-40, -60}));

  parent->SetSizeDelta({600, 200});
  EXPECT_EQ(grandchild->WorldRect(), (Rect{-290, -80, 260, 140}));
  child->SetLocalPosition({0, 0, 0});
  // With the pivot at the parent's centre, the left edge is 300 from the anchor at -300, and the
  // bottom, at -140, is 40 below the one at -100.
  EXPECT_EQ(child->OffsetMin(), (Vec2{300, -40}));
  child->SetSize(Axis::Horizontal, 50);
  EXPECT_EQ(grandchild->Size(), (Vec2{50, 140}));
}

TEST_F(RectTransformTest, ReparentingKeepsThePoseAskedForAndCopiesFitTheirNewParent) {
  const auto small = AddRect(canvas, "small", {100, 0}), large = AddRect(canvas, "large", {-200, 0}, {300, 300});
  const auto child = AddRect(small, "child");
  child->Stretch();
  EXPECT_EQ(RectTransform::Of(Instantiate(child->Owner(), large->Owner()))->WorldRect(), large->WorldRect());

  int changes = 0;
  child->Owner()->AddComponent<ResizeWatcher>()->onChange = [&] { ++changes; };
  child->Owner()->SetParent(large->Owner(), Keep::WorldPose);
  EXPECT_EQ(child->Position(), (Vec3{100, 0, 0}));
  EXPECT_EQ(changes, 1);
  child->Owner()->SetParent(small->Owner(), Keep::LocalPose);
  // The offset of 300 is what the child had under the large parent, 100 - (-200); keeping the
  // local pose carries it over as it is.
  EXPECT_EQ(child->AnchoredPosition(), (Vec2{300, 0}));
}

TEST_F(RectTransformTest, HooksSeeTheWholeTreeChangedAndMayFightWithoutHanging) {
  const auto parent = AddRect(canvas, "parent"), child = AddRect(parent, "child");
  child->Stretch();
  Vec2 seen;
  const auto watcher = parent->Owner()->AddComponent<ResizeWatcher>();
  watcher->onChange = [&] { seen = child->Size(); };
  parent->SetAnchoredPosition({5, 5});
  // A move without a change of size does not call the hook, so nothing has been written here yet.
  EXPECT_EQ(seen, Vec2());
  parent->SetSizeDelta({30, 40});
  EXPECT_EQ(seen, (Vec2{30, 40}));

  // The hook resizes the rectangle it was called for, so each change sets off another; the bound
  // below shows that this is cut short.
  watcher->onChange = [&] { parent->SetSizeDelta(parent->SizeDelta() + Vec2::One()); };
  parent->SetSizeDelta({0, 0});
  StepFrames();
  EXPECT_LT(parent->Size().x, 1000);
  watcher->onChange = nullptr;
}

TEST_F(RectTransformTest, WhatIsNotANumberCountsAsZero) {
  const auto parent = AddRect(canvas, "parent", {NAN, 7}, {INFINITY, 50}), child = AddRect(parent, "child");
  EXPECT_EQ(parent->WorldRect(), (Rect{0, -18, 0, 50}));

  parent->SetSizeDelta({3e38f, 50});
  child->SetAnchors({-1, NAN}, {2, 1});  // overflows
  // The anchors span three times 3e38, which is infinite and so counts as 0. Upwards the
  // unreadable anchor counts as 0 too, which gives the parent's 50 plus the child's own 100.
  EXPECT_EQ(child->Size(), (Vec2{0, 150}));
}

}  // namespace
}  // namespace display
