#include "project/tilemap/tilemap_collider_combine.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

using Layer = TilemapColliderCombine2D;
using testing::ElementsAre;

class TilemapLayers : public EngineTest {
 protected:
  /// Made asleep, so that the fields are set before it wakes.
  Ptr<Layer> Make(const std::string& name, Ptr<Layer> front = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create(name);
    object->SetActive(false);
    return object->AddComponent<Layer>([&](Layer& layer) { layer.frontTilemapColliderCombine2D = front; });
  }
  static std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const Weak<Layer>& layer : Layer::InstanceList()) names.push_back(layer->Owner()->Name());
    return names;
  }
};

TEST_F(TilemapLayers, EachLayerTakesItsPlaceBehindTheOneInFront) {
  const Ptr<Layer> a = Make("A"), b = Make("B", a), c = Make("C", b);
  int called = 0;
  Layer::AddInitializeCallback(c->GetScene(), [&](Ptr<Layer> first) {
    ++called;
    EXPECT_TRUE(Same(first, c));
  });
  c->layerMappings = {{5, 7}, {5, 9}};
  for (const Ptr<Layer>& layer : {c, a, b}) layer->Owner()->SetActive(true);

  EXPECT_EQ(called, 1) << "only the first layer of the scene to wake serves the callbacks";
  EXPECT_EQ(std::vector({a->LayerIndex(), b->LayerIndex(), c->LayerIndex()}), std::vector<uint32_t>({0, 1, 2}));
  EXPECT_EQ(std::vector({a->SortingOrderStart(), b->SortingOrderStart(), c->SortingOrderStart()}),
            std::vector({-32768, 31232, 95232}));
  EXPECT_THAT(Listed(), ElementsAre("A", "B", "C"));
  EXPECT_EQ(c->LayerMappingMap().GetOr(5), 9);

  DestroyNow(c->Owner());
  EXPECT_THAT(Listed(), ElementsAre("A", "B"));
}

TEST_F(TilemapLayers, ALoopOfFrontLinksIsReportedAndTheCountStops) {
  const Ptr<Layer> a = Make("A"), b = Make("B", a);
  a->frontTilemapColliderCombine2D = b;
  a->Owner()->SetActive(true);
  EXPECT_EQ(a->LayerIndex(), 1u);
  EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("A")));
  log.Clear();
}

}  // namespace
}  // namespace project
