/*
 * Checks how published highlight ids move sprites onto the TransparentFX layer and back again.
 * Each BuildHighlightId feeds the number held by its data provider into one shared list;
 * controllers look for their own id there, switch the layer of their renderers and restore the
 * recorded layer once the id is gone. The tests drive this through changed values, replaced
 * providers, disabled publishers, a fresh start and a change of scene. A controller counts as
 * highlighted only in the current scene, so the fixture makes the active scene the current one.
 */
#include "project/fight/sprite_marks/sprite_build_highlight.h"
#include "base/system/fresh_start.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

class BuildHighlights : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    Scene::SetActive(Scene::Create("home"));
    SceneManager::SetCurrentScene(Scene::Active()->Handle());
    fx = LayerControllerForBuildHighlight::TransparentFXLayer();
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    BindingTest::TearDown();
  }
  // The provider wraps the caller's Int64 object itself, so a later SetValue on that object
  // changes the published id without touching the publisher.
  static Ptr<BuildHighlightId> Publisher(Ref<Int64> id) {
    return SceneObject::Create("Publisher")->AddComponent<BuildHighlightId>([&](BuildHighlightId& publisher) {
      publisher.dpHighlightId = binding::Given(id);
    });
  }
  /// A building whose body is drawn on `layer` and whose roof already on TransparentFX.
  Ptr<LayerControllerForBuildHighlight> Building(int64_t id, int layer) {
    const Ptr<SceneObject> root = SceneObject::Create("Building");
    const Ptr<SceneObject> body = SceneObject::Create("Body", root);
    body->AddComponent<SpriteRenderer>();
    body->SetLayer(layer);
    const Ptr<SceneObject> roof = SceneObject::Create("Roof", root);
    roof->AddComponent<SpriteRenderer>();
    roof->SetLayer(fx);
    const Ptr<LayerControllerForBuildHighlight> controller = root->AddComponent<LayerControllerForBuildHighlight>();
    // The second argument asks for an immediate update, so a building made after its id was
    // published would light up at once.
    controller->SetHighlightId(id, true);
    return controller;
  }
  static Ptr<SceneObject> Child(Ptr<Component> controller, const char* name) {
    for (const Ptr<SceneObject>& child : controller->Owner()->Children())
      if (child->Name() == name) return child;
    return nullptr;
  }
  int fx = 0;
};

// Two publishers of 7 give two entries, so building 7 stays lit until the last of them is gone.
// Changing the first publisher's value from 7 to 8 then moves the highlight from one building to
// the other in a single step.
TEST_F(BuildHighlights, PublishersListIdsOncePerPublisherAndControllersFollow) {
  EXPECT_EQ(fx, 1);
  const Ptr<LayerControllerForBuildHighlight> seven = Building(7, 3);
  const Ptr<LayerControllerForBuildHighlight> eight = Building(8, 4);
  const Ptr<LayerControllerForBuildHighlight> none = Building(0, 2);
  std::vector<int64_t> removed;
  const Subscription r = BuildHighlightId::OnHighlightIdRemove.Subscribe([&](int64_t id) { removed.push_back(id); });

  const Ref<Int64> id = Int64::New(7);
  const Ptr<BuildHighlightId> first = Publisher(id);
  const Ptr<BuildHighlightId> second = Publisher(Int64::New(7));
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{7, 7}));
  EXPECT_TRUE(seven->HighlightStat());
  EXPECT_EQ(Child(seven, "Body")->Layer(), fx);
  EXPECT_FALSE(eight->HighlightStat());
  EXPECT_FALSE(none->HighlightStat()) << "no id is never highlighted";

  second->SetEnabled(false);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{7}));
  EXPECT_TRUE(seven->HighlightStat()) << "still listed by the first";

  id->SetValue(8);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{8}));
  EXPECT_FALSE(seven->HighlightStat());
  EXPECT_EQ(Child(seven, "Body")->Layer(), 3) << "back on its own layer";
  EXPECT_EQ(Child(seven, "Roof")->Layer(), fx) << "it was on TransparentFX before";
  EXPECT_TRUE(eight->HighlightStat());

  // Another scene is never highlighted.
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  // The move alone is not relied on to refresh the highlight: UpdateLayer is called after each
  // move so that the controller compares its scene with the current one again.
  eight->Owner()->MoveToScene(elsewhere);
  eight->UpdateLayer();
  EXPECT_FALSE(eight->HighlightStat());
  EXPECT_EQ(Child(eight, "Body")->Layer(), 4);
  eight->Owner()->MoveToScene(Scene::Active());
  eight->UpdateLayer();
  // Applies the highlight a second time while the body is already on the effect layer. The layer
  // to return to must not be overwritten by this; the body still has to end on 4 further down.
  eight->SetLayer();
  EXPECT_EQ(Child(eight, "Body")->Layer(), fx);

  first->SetEnabled(false);
  EXPECT_TRUE(BuildHighlightId::IdList().empty());
  // One removal per lost entry, in order: 7 when the second publisher is disabled, 7 again when
  // the first changes to 8, and 8 when the first is disabled.
  EXPECT_EQ(removed, (std::vector<int64_t>{7, 7, 8}));
  EXPECT_EQ(Child(eight, "Body")->Layer(), 4) << "the empty list reverts at once, to the first recorded layer";
  EXPECT_FALSE(eight->HighlightStat());
}

// A fresh start empties the list; a building that outlives it goes back to its own layer.
TEST_F(BuildHighlights, AFreshStartPutsOutEveryLitBuilding) {
  const Ptr<LayerControllerForBuildHighlight> seven = Building(7, 3);
  Publisher(Int64::New(7));
  ASSERT_EQ(Child(seven, "Body")->Layer(), fx);
  std::vector<int64_t> removed;
  // Subscribed after the id was published, so the list records just what the fresh start takes
  // out.
  const Subscription r = BuildHighlightId::OnHighlightIdRemove.Subscribe([&](int64_t id) { removed.push_back(id); });
  base::FreshStart::Raise();
  EXPECT_TRUE(BuildHighlightId::IdList().empty());
  EXPECT_EQ(removed, (std::vector<int64_t>{7}));
  EXPECT_FALSE(seven->HighlightStat());
  EXPECT_EQ(Child(seven, "Body")->Layer(), 3);
  base::FreshStart::Raise();
  EXPECT_EQ(removed, (std::vector<int64_t>{7})) << "nothing left to put out";
}

// A publisher owns one entry, and replacing the value object swaps that entry instead of adding
// another. It must also drop its subscription to the old object, or a later change there would
// overwrite the current id.
TEST_F(BuildHighlights, APublisherWhoseProviderIsRebuiltKeepsOneEntryAndHearsOnlyItsNewValue) {
  const Ref<Int64> old = Int64::New(7);
  const Ptr<BuildHighlightId> publisher = Publisher(old);
  const Ptr<binding::GivenProvider> provider =
      Cast<binding::GivenProvider>(Ptr<binding::DataProvider>(publisher->dpHighlightId));
  const Ref<Int64> now = Int64::New(8);
  provider->Give(now);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{8}));
  provider->Give(now);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{8})) << "the same value again changes nothing";

  old->SetValue(9);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{8})) << "the old value no longer feeds it";
  now->SetValue(10);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{10}));
  // A new value object holding the same number is followed all the same.
  const Ref<Int64> twin = Int64::New(10);
  // The number stays 10, so comparing numbers alone would miss the swap. The changes to 12 on the
  // old object and 11 on the new one show which of them is being followed.
  provider->Give(twin);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{10}));
  now->SetValue(12);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{10})) << "the replaced object no longer feeds it";
  twin->SetValue(11);
  EXPECT_EQ(BuildHighlightId::IdList(), (std::vector<int64_t>{11}));
  publisher->SetEnabled(false);
  EXPECT_TRUE(BuildHighlightId::IdList().empty());
  twin->SetValue(13);
  EXPECT_TRUE(BuildHighlightId::IdList().empty()) << "a disabled publisher hears nothing";
}

TEST_F(BuildHighlights, ASpriteExtensionMovesItsRenderersAndCanvases) {
  const Ptr<SceneObject> root = SceneObject::Create("Crate");
  const Ptr<SceneObject> body = SceneObject::Create("Body", root);
  const Ptr<SpriteRenderer> renderer = body->AddComponent<SpriteRenderer>();
  const Ptr<SceneObject> stray = SceneObject::Create("Stray", root);
  stray->AddComponent<SpriteRenderer>();
  // Only the body's renderer is registered with the sprite. The stray one sits under the same
  // root, which shows that the extension works from the sprite's list and not from the child
  // hierarchy.
  root->AddComponent<SpriteBase>()->SetRenderers({renderer});
  const Ptr<SpriteBuildHighlightExt> ext = root->AddComponent<SpriteBuildHighlightExt>();
  ext->SetHighlightId(5, false);
  EXPECT_FALSE(ext->HighlightStat()) << "no update asked for";
  const Ptr<BuildHighlightId> publisher = Publisher(Int64::New(5));
  EXPECT_EQ(body->Layer(), fx);
  EXPECT_EQ(stray->Layer(), 0) << "not one of the sprite's renderers";
  // Disabled while id 5 is still published, so the return to layer 0 comes from the extension
  // itself and not from a removal in the list.
  ext->SetEnabled(false);
  EXPECT_EQ(body->Layer(), 0);
  EXPECT_EQ(ext->HighlightId(), 0);
  publisher->SetEnabled(false);
}

}  // namespace
}  // namespace project
