/*
 * Drives the renderer that loads a guide template for a path, and the one that hides what is
 * shown, through a shared path string, image and start flag. The tests set the path and run the
 * renderer, then settle so that the load can end, and judge the outcome mainly by the cameras
 * found in the scene. The start flag reads false while a load is pending and true once it has
 * ended, even if nothing was found to show.
 */
#include "display/render/components/camera.h"
#include "display/render/texture.h"
#include "display/ui/graphics/raw_image.h"
#include "engine/scene/scene.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class GuiderTemplates : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Both templates keep their Camera on the child Eye, so a camera's owner is that child and the
    // instance itself is the owner's parent.
    for (const char* name : {"guide_a", "guide_b"}) {
      content.Write(name + std::string(".template"), R"({"children": {"Eye": {"components": {"Camera": {}}}}})");
    }
    content.Write("guide_blind.template", R"({"components": {}})");
    started = AddBound<DPStorageForBool>("DPStorageForBool");
    image = SceneObject::Create("Panel")->AddComponent<RawImage>();
    panel = AddBound<DataRenderer>(
        "Project.Tarnwick.DataRenderer.DRInstantiateGuiderTemplate",
        {{"rawImage", image}, {"dpTemplateAssetPath", Given(path)}, {"startDataProvider", started}});
    hide = AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRHideAllGuiderTemplate");
    Settle();
  }

  void ShowPath(const char* name) {
    path->SetValue(name);
    panel->Do();
  }
  // Inactive cameras count too, so a hidden instance still adds to the size and only a destroyed
  // one leaves the list.
  static std::vector<Ptr<Camera>> Cameras() { return Scene::FindAll<Camera>(Inactive::Include); }

  Ref<String> path = String::New("");
  Ptr<DPStorageForBool> started;
  Ptr<RawImage> image;
  Ptr<DataRenderer> panel, hide;
};

TEST_F(GuiderTemplates, APathIsLoadedOnceShownInThePanelAndReplacedByTheNext) {
  // SetUp gave the image no texture, so the one found here came from binding the renderer.
  const Ptr<RenderTexture> texture = As<RenderTexture>(image->GetTexture());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 1334);
  EXPECT_EQ(texture->Height(), 750);

  ShowPath("guide_a");
  // The second request for the same path comes before Settle, and the single camera below shows
  // that it made no second instance.
  ShowPath("guide_a");  // while it loads
  EXPECT_FALSE(Shown<Boolean>(started));
  Settle();
  ASSERT_EQ(Cameras().size(), 1u);
  EXPECT_TRUE(Same(Cameras()[0]->targetTexture, texture));
  EXPECT_GE(Cameras()[0]->GetTransform()->Position().y, 10000);
  EXPECT_TRUE(Shown<Boolean>(started));

  // A weak pointer does not keep the camera alive, so the test can see it destroyed once guide_b
  // has taken its place.
  const Weak<Camera> first = Cameras()[0];
  hide->Do();
  EXPECT_FALSE(first->Owner()->IsActive());
  ShowPath("guide_a");  // the hidden one, at once
  EXPECT_TRUE(first->Owner()->IsActive());
  EXPECT_TRUE(Shown<Boolean>(started));

  ShowPath("guide_b");
  EXPECT_FALSE(Shown<Boolean>(started));
  Settle();
  EXPECT_FALSE(first);
  ASSERT_EQ(Cameras().size(), 1u);
  EXPECT_FALSE(Same(Cameras()[0], first.Get()));
}

TEST_F(GuiderTemplates, ALoadThatEndsAfterAnotherPathIsKeptBesideItAndAMissingOneStillStarts) {
  ShowPath("guide_a");
  // This path is asked for while the first still loads, so there is no instance yet to replace,
  // and both cameras remain.
  ShowPath("guide_b");
  Settle();
  EXPECT_EQ(Cameras().size(), 2u);
  ShowPath("guide_blind");  // no camera: shown all the same, and both others go
  Settle();
  EXPECT_EQ(Cameras().size(), 0u);
  EXPECT_TRUE(Shown<Boolean>(started));

  ShowPath("guide_missing");
  Settle();
  EXPECT_TRUE(Shown<Boolean>(started));
  TakeErrors();
}

// The image and the start flag may outlive the renderer that asked for the load: they still hear how it ended.
TEST_F(GuiderTemplates, ALoadThatOutlivesItsRendererStillDrawsIntoTheImageAndStarts) {
  ShowPath("guide_a");
  // Destroyed before Settle, so the load ends with its renderer already gone.
  DestroyNow(panel);
  Settle();
  ASSERT_EQ(Cameras().size(), 1u);
  EXPECT_TRUE(Same(Cameras()[0]->targetTexture, image->GetTexture()));
  EXPECT_TRUE(Cameras()[0]->Owner()->IsActive());
  EXPECT_TRUE(Shown<Boolean>(started));
}

TEST_F(GuiderTemplates, AnInstanceDestroyedElsewhereIsLoadedAnew) {
  ShowPath("guide_a");
  Settle();
  ASSERT_EQ(Cameras().size(), 1u);
  DestroyNow(Cameras()[0]->Owner()->Parent());  // the instance, by something else
  // The path is the same as before, so only the loss of the instance can cause the load that the
  // false flag shows.
  ShowPath("guide_a");
  EXPECT_FALSE(Shown<Boolean>(started));
  Settle();
  EXPECT_EQ(Cameras().size(), 1u);
  EXPECT_TRUE(Shown<Boolean>(started));
}

TEST_F(GuiderTemplates, ALoadedTemplateOutlivesTheSceneThatShowedIt) {
  const Ptr<Scene> scene = Scene::Create("guided");
  // The new scene is active while the template loads, so an instance that belonged to it would go
  // when it is unloaded.
  Scene::SetActive(scene);
  ShowPath("guide_a");
  Settle();
  ASSERT_EQ(Cameras().size(), 1u);
  const Weak<Camera> shown = Cameras()[0];
  hide->Do();
  scene->Unload();
  Settle();
  ASSERT_TRUE(shown);
  ShowPath("guide_a");  // the same instance, without a load
  EXPECT_TRUE(shown->Owner()->IsActive());
  EXPECT_TRUE(Shown<Boolean>(started));
}

TEST_F(GuiderTemplates, APanelThatHasATextureOfItsOwnKeepsItAndTheGuideDrawsIntoIt) {
  const Ref<RenderTexture> own = Make<RenderTexture>(64, 32);
  const Ptr<RawImage> framed = SceneObject::Create("Framed")->AddComponent<RawImage>();
  framed->SetTexture(own);
  // No startDataProvider is given here, so the renderer also has to load and draw without one.
  const auto renderer = AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRInstantiateGuiderTemplate",
                                               {{"rawImage", framed}, {"dpTemplateAssetPath", Given(path)}});
  Settle();
  EXPECT_TRUE(Same(framed->GetTexture(), own));
  path->SetValue("guide_a");
  renderer->Do();
  Settle();
  ASSERT_EQ(Cameras().size(), 1u);
  EXPECT_TRUE(Same(Cameras()[0]->targetTexture, own));
}

}  // namespace
}  // namespace project
