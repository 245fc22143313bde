/*
 * Checks the search, parent, activation and destruction helpers, and the one-sided size setters,
 * against a four-object tree. GoogleTest builds a new fixture for each test, so a test may tag,
 * relayer or destroy the objects without disturbing the next.
 */
#include "forms/engine_extension/transform_extension.h"
#include "forms/common.h"
#include "forms/engine_extension/rect_transform_extension.h"
#include "orvanta/utility/base_utility.h"
#include "support/engine/engine_test.h"

namespace forms {
namespace {

/// A(B(C), D).
class HierarchyTest : public EngineTest {
 protected:
  Ptr<Scene> scene = Scene::Create("scenes/Main.scene");
  // Members are initialised in the order they are declared, so each parent must stand above the
  // children that name it.
  Ref<SceneObject> a = SceneObject::Create("A");
  Ref<SceneObject> b = SceneObject::Create("B", a);
  Ref<SceneObject> c = SceneObject::Create("C", b);
  Ref<SceneObject> d = SceneObject::Create("D", a);
};

TEST_F(HierarchyTest, SearchesGoDepthFirstAndLeaveTheRootOut) {
  // B stays unmarked, so the searches have to go on through an object that does not match to reach
  // C.
  for (const auto& object : {a, c, d}) object->SetTag("marked"), object->SetLayer(3);
  TransformExtension::SetChildrenActive(a, false);
  // C is a grandchild: its own flag changes too, while A keeps its own.
  EXPECT_TRUE(a->ActiveSelf() && !c->ActiveSelf());
  TransformExtension::SetChildrenActive(a, true);
  EXPECT_TRUE(b->ActiveSelf() && c->ActiveSelf());

  EXPECT_TRUE(Same(TransformExtension::FindWithTag(a, "marked"), c));
  EXPECT_TRUE(Same(TransformExtension::FindWithLayer(a, 3), c));
  EXPECT_FALSE(TransformExtension::FindWithLayer(d, 3));
  EXPECT_TRUE(TransformExtension::FindsWithTag(d, "marked").empty());
  // C comes before D although it lies deeper, because the whole of B's branch is walked first.
  EXPECT_EQ(BaseUtility::ToString(TransformExtension::FindsWithTag(a, "marked"), " "), "A/B/C A/D");
  EXPECT_EQ(BaseUtility::ToString(TransformExtension::FindsWithLayer(a, 3), " "), "A/B/C A/D");
  const auto components = [](Ptr<SceneObject> each) { return each->FindComponents<Transform>(); };
  EXPECT_EQ(TransformExtension::Finds<Transform>(a, components).ToVector().size(), 3);
  // Calling an empty std::function would throw, so the search has to look before it calls.
  const std::function<Ptr<Transform>(Ptr<SceneObject>)> none;
  EXPECT_TRUE(TransformExtension::Finds<Transform>(a, none).ToVector().empty()) << "no callback collects nothing";
  EXPECT_THROW(TransformExtension::FindsWithTag(nullptr, "marked"), AbsentError);

  // Unlike the searches downwards, a walk up begins with the object itself.
  EXPECT_TRUE(Same(TransformExtension::FindInParent<Transform>(c), c->GetTransform()));
  EXPECT_TRUE(Same(TransformExtension::FindLastInParent<Transform>(c), a->GetTransform()));
  EXPECT_FALSE(TransformExtension::FindInParent<Transform>(nullptr));
  EXPECT_TRUE(TransformExtension::IsParent(a, c) && TransformExtension::IsParent(c, c));
  EXPECT_FALSE(TransformExtension::IsParent(c, a) || TransformExtension::IsParent(a, nullptr));
}

TEST_F(HierarchyTest, ALazySearchWalksWhenEachEnumerationBegins) {
  c->SetLayer(3);
  const auto found = TransformExtension::FindsWithLayer(a, 3);
  d->SetLayer(3);

  // The matches are gathered by begin(): D, marked after the search was made, is in this walk and
  // stays in it after losing the layer.
  auto walk = found.begin();
  d->SetLayer(0);
  EXPECT_TRUE(Same(*walk++, c));
  EXPECT_TRUE(Same(*walk++, d));
  EXPECT_TRUE(walk == found.end());

  EXPECT_EQ(BaseUtility::ToString(found, " "), "A/B/C");
  const auto orphaned = TransformExtension::FindsWithLayer(b, 3);
  DestroyNow(b);
  // The search was made while B lived, so the error comes only when it is enumerated.
  EXPECT_THROW(orphaned.begin(), AbsentError);
}

TEST_F(HierarchyTest, SettingOneSideKeepsTheOther) {
  const Ptr<RectTransform> rectangle = d->AddComponent<RectTransform>();
  RectTransformExtension::SetWidth(rectangle, 3);
  RectTransformExtension::SetHeight(rectangle, 4);
  EXPECT_EQ(rectangle->SizeDelta(), Vec2(3, 4));
  RectTransformExtension::SetSize(rectangle, 5, 6);
  EXPECT_EQ(rectangle->SizeDelta(), Vec2(5, 6));
}

TEST_F(HierarchyTest, ChildrenAreDestroyedAtOnceOrLater) {
  TransformExtension::DestroyChildren(b, 0);
  EXPECT_TRUE(c);
  // A delay of 0 still leaves the children alive until the frames advance; -1 below removes them
  // within the call.
  StepFrames();
  EXPECT_FALSE(c);

  TransformExtension::DestroyChildren(a, -1);
  EXPECT_EQ(a->ChildCount(), 0);
}

}  // namespace
}  // namespace forms
