/*
 * Runs colour flashes, enter and press effects, list scaling, the loading screen's wait and the
 * camera blur on small scenes, stepping simulated time between the checks. Most expectations come
 * from a timeline: a test steps into a known phase of an effect and reads the colour, scale,
 * position or material it should have there. The flash tests also count tweens, per component
 * through TweenList and across the runtime through Tweens::ActiveCount, so a tween that outlives
 * its effect is noticed. The loading callback and the grid's merge switch are static, so the tests
 * that use them leave the one empty and the other off.
 */
#include "display/events/pointer_event.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/material.h"
#include "display/ui/graphics/image.h"
#include "engine/scene/transform.h"
#include "forms/touch/touch_util.h"
#include "forms/touch/triggers.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/effect/color_flash.h"
#include "project/effect/object_effects.h"
#include "project/effect/screen_blur_effect.h"
#include "project/isometric/build/build_grid.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

class EffectTest : public RuntimeTest {};

// Builds a flash whose timeline the pause tests rely on. Durations are in milliseconds: 0.4 s out
// to the end colour, 1 s of hold there, 0.4 s back, and no pause at the start colour. The image's
// grey differs from the colours the tests pass in.
Ptr<GraphicDoColorFlashPause> AddPauseFlash(Ptr<SceneObject> object, Rgba start, Rgba end) {
  const Ptr<Image> image = object->AddComponent<Image>();
  image->SetColor({0.5f, 0.5f, 0.5f, 1});
  return object->AddComponent<GraphicDoColorFlashPause>([&](GraphicDoColorFlashPause& flash) {
    flash.graphic = image;
    flash.startColor = start;
    flash.endColor = end;
    flash.duration = 400;
    flash.startPauseDuration = 0;
    flash.endPauseDuration = 1000;
  });
}

TEST_F(EffectTest, AGraphicFlashDisabledMidwayShowsItsOwnColourAndLeavesNoTween) {
  const Ptr<SceneObject> object = SceneObject::Create("Button");
  const Ptr<Image> image = object->AddComponent<Image>();
  image->SetColor({0.5f, 0.5f, 0.5f, 1});
  const auto flash =
      object->AddComponent<GraphicDoColorFlash>([&](GraphicDoColorFlash& each) { each.graphic = image; });
  StepFrames(15);  // past one way of 0.2 s: it has turned back
  EXPECT_EQ(flash->TweenList().size(), 1u);
  EXPECT_NE(image->Color(), (Rgba{0.5f, 0.5f, 0.5f, 1}));
  flash->SetEnabled(false);
  EXPECT_EQ(image->Color(), (Rgba{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(flash->TweenList().empty());
  // The component's own list could be empty while a tween still ran elsewhere, so the count over
  // the whole runtime is checked as well.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(EffectTest, APauseFlashHoldsTheEndPauseAtTheEndColourAndAlsoWhenBothColoursAreOne) {
  const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // In the second round start and end are both red, so the colour never changes and can't tell
  // which phase the flash is in. That is why the checks below read the tween list instead: it is
  // empty during a hold and has one entry on the way.
  for (const Rgba end : {blue, red}) {
    const auto flash = AddPauseFlash(SceneObject::Create("Flash"), red, end);
    // The checks fall at 0.5 s, 1.3 s and 1.6 s. The hold lasts from 0.4 s to 1.4 s and the way
    // back from 1.4 s to 1.8 s, so each check keeps at least 0.1 s from a change of phase.
    StepSeconds(0.5);  // the first way is over, the hold has begun
    EXPECT_TRUE(flash->TweenList().empty());
    StepSeconds(0.8);
    EXPECT_TRUE(flash->TweenList().empty()) << "still holding the end pause";
    StepSeconds(0.3);
    EXPECT_EQ(flash->TweenList().size(), 1u) << "on its way back";
    flash->SetEnabled(false);
  }
}

TEST_F(EffectTest, APauseFlashBackAtItsStartColourHoldsOnlyTheStartPause) {
  const auto flash = AddPauseFlash(SceneObject::Create("Flash"), {1, 0, 0, 1}, {0, 0, 1, 1});
  // Set after the flash was added, so the value has to be read when the pause begins. The pause
  // then lasts from 1.8 s to 2.0 s and the second check at 2.1 s finds the flash under way; with
  // the end pause's 1 s it would still be holding until 2.8 s.
  flash->startPauseDuration = 200;
  StepSeconds(1.9);  // 0.4 s out, 1 s at the end colour, 0.4 s back, and into the start pause
  EXPECT_TRUE(flash->TweenList().empty());
  StepSeconds(0.2);
  EXPECT_EQ(flash->TweenList().size(), 1u) << "out again after 0.2 s, not after the end pause";
}

TEST_F(EffectTest, MeshRenderersOfOneMaterialFlashTogetherAndEachGetsItsOwnMaterialBack) {
  const Ref<Material> ground = Material::Default()->Copy();
  const Ref<Material> water = Material::Default()->Copy();
  auto add = [](const Ref<Material>& material) {
    const Ptr<SceneObject> tile = SceneObject::Create("Tile");
    const auto renderer = tile->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(material);
    return tile->AddComponent<RendererDoColorFlash>([&](RendererDoColorFlash& flash) {
      flash.renderer = renderer;
      flash.startColor = {1, 0, 0, 1};
      flash.endColor = {0, 1, 0, 1};
    });
  };
  // Declarators are initialised from left to right, so the first tile is the one that starts the
  // tween. The second joins it through the same material, while the third brings another material
  // and gets no tween.
  const auto first = add(ground), second = add(ground), other = add(water);
  // The flash has put a copy in place of the shared material, so the colour of the ground material
  // itself is not touched. Tiles of one material must get the same copy, or they could not flash
  // together from one tween.
  const Ref<Material> copy = first->renderer->SharedMaterial();
  EXPECT_FALSE(Same(copy, ground));
  EXPECT_TRUE(Same(second->renderer->SharedMaterial(), copy));
  EXPECT_FALSE(Same(other->renderer->SharedMaterial(), water)) << "its own copy";
  EXPECT_EQ(Tweens::ActiveCount(), 1) << "one tween for all the tiles";
  StepFrames(3);
  EXPECT_NE(copy->Color(), Rgba::White());
  EXPECT_EQ(other->renderer->SharedMaterial()->Color(), Rgba::White()) << "shown without flashing";

  // The tile that carries the tween leaves while the others go on. It must get its material back
  // at once, and the tween must pass to a tile that is still enabled, or the rest would stop
  // flashing.
  first->SetEnabled(false);
  EXPECT_TRUE(Same(first->renderer->SharedMaterial(), ground));
  EXPECT_EQ(second->TweenList().size(), 1u) << "handed over";
  // Destroying the former carrier before the flash restarts shows that the restart no longer needs
  // it.
  DestroyNow(first->Owner());
  StepFrames(12);  // across the restart
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  other->SetEnabled(false);
  second->SetEnabled(false);
  EXPECT_TRUE(Same(second->renderer->SharedMaterial(), ground));
  EXPECT_TRUE(Same(other->renderer->SharedMaterial(), water));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(EffectTest, AFlashingBuildGridIsMergedAgainWithItsFlashingMaterial) {
  Start();
  const Ptr<BuildGridForIsometric> grid = SceneObject::Create("Grid")->AddComponent<BuildGridForIsometric>(
      [](BuildGridForIsometric& each) { each.gridSize = {1, 0.5f}; });
  const Ptr<MeshRenderer> renderer = grid->Owner()->FindComponent<MeshRenderer>();
  renderer->SetSharedMaterial(Material::Default()->Copy());
  BuildGridForIsometric::SetAllowMergeMesh(true);
  BuildGridForIsometric::Combine();
  Step(2);
  // Finds the merged grid by its name among the persistent scene's roots and reads its material
  // afresh at each call, since merging again may change it. Without such a root it returns an
  // empty reference, which the assertion below catches.
  const auto merged = [] {
    for (const Ptr<SceneObject>& root : Scene::Persistent()->Roots()) {
      if (root->Name() == "BuildGridForIsometric") return root->FindComponent<MeshRenderer>()->SharedMaterial();
    }
    return Ref<Material>();
  };
  const Ref<Material> before = merged();
  ASSERT_TRUE(before);
  const auto flash =
      grid->Owner()->AddComponent<RendererDoColorFlash>([&](RendererDoColorFlash& each) { each.renderer = renderer; });
  // The merged grid follows a change of the renderer's material only after some steps, so the test
  // steps before it looks, here and after the flash is disabled.
  Step(2);
  EXPECT_FALSE(Same(merged(), before));
  EXPECT_TRUE(Same(merged(), renderer->SharedMaterial())) << "the merged grid flashes too";
  flash->SetEnabled(false);
  Step(2);
  EXPECT_TRUE(Same(merged(), before)) << "and shows its own material again";
  // The switch is static and would stay on for later tests.
  BuildGridForIsometric::SetAllowMergeMesh(false);
  Step(2);
}

TEST_F(EffectTest, AnotherRendererFlashesItsOwnMaterialsAndRestoresTheirColours) {
  const Ptr<SceneObject> object = SceneObject::Create("Sprite");
  const auto renderer = object->AddComponent<SpriteRenderer>();
  renderer->SetSharedMaterial(Material::Default()->Copy());
  const auto flash = object->AddComponent<RendererDoColorFlash>([&](RendererDoColorFlash& each) {
    each.renderer = renderer;
    each.endColor = {0, 0, 0, 1};
  });
  StepFrames(3);
  // Unlike a mesh renderer's flash, which swaps in a shared copy, this one colours the renderer's
  // own material, so on disabling it has a colour to restore and not a material.
  const Ref<Material> own = renderer->OwnMaterial();
  EXPECT_NE(own->Color(), Rgba::White());
  // Completing by the material as target jumps to the end colour, black. Disabling must still
  // bring back white, though no tween is left to stop.
  EXPECT_EQ(Tweens::CompleteAll(own, false), 1) << "the flash is found by its material";
  EXPECT_EQ(own->Color(), Rgba(0, 0, 0, 1));
  flash->SetEnabled(false);
  EXPECT_EQ(own->Color(), Rgba::White());
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // The next flash restores only what it flashed: a material that the renderer has since let go keeps its colour.
  renderer->SetSharedMaterial(Material::Default()->Copy());
  const Ref<Material> next = renderer->OwnMaterial();
  ASSERT_FALSE(Same(next, own));
  // Blue marks the material that was let go. Had the flash kept it in its list from the first run,
  // disabling would turn it white again.
  own->SetMainColor({0, 0, 1, 1});
  flash->SetEnabled(true);
  StepFrames(3);
  flash->SetEnabled(false);
  EXPECT_EQ(next->Color(), Rgba::White());
  EXPECT_EQ(own->Color(), Rgba(0, 0, 1, 1));
}

TEST_F(EffectTest, EnterEffectsClampTheirDurationAndReEnablingEndsAtRest) {
  const Ptr<SceneObject> panel = SceneObject::Create("Panel");
  panel->GetTransform()->SetLocalScale({2, 2, 2});
  const Ptr<SceneObject> holder = SceneObject::Create("Effect", panel);
  // The holder stays inactive while the duration is set, so the effect first wakes with the value
  // 5 and the clamp to 2 can be seen.
  holder->SetActive(false);
  const auto pop = holder->AddComponent<ObjectEnterEffectPop>([](ObjectEnterEffectPop& each) { each.duration = 5; });
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(pop->duration, 2);
  StepFrames(2);
  EXPECT_LT(panel->GetTransform()->LocalScale().y, 2);
  pop->SetEnabled(false);
  // Were the scale of the half-grown panel taken as the new rest, the panel would end smaller than
  // 2. The 2.1 s below cover the whole clamped duration.
  pop->SetEnabled(true);  // completes the running pop first, so it grows back to the same rest
  StepSeconds(2.1);
  EXPECT_EQ(panel->GetTransform()->LocalScale(), (Vec3{2, 2, 2}));

  const Ptr<SceneObject> quick = SceneObject::Create("Quick");
  quick->SetActive(false);
  const auto slide = quick->AddComponent<ObjectEnterEffectSlide>([&](ObjectEnterEffectSlide& each) {
    each.go = quick;
    each.duration = 0;
    each.enterOffset = {0, -3, 0};
  });
  quick->SetActive(true);
  EXPECT_FLOAT_EQ(slide->duration, 0.01f);
  // The slide starts at rest plus offset, (0, 0, 0) + (0, -3, 0), and two frames are enough for
  // the clamped 0.01 s.
  EXPECT_EQ(quick->GetTransform()->Position(), (Vec3{0, -3, 0}));
  StepFrames(2);
  EXPECT_EQ(quick->GetTransform()->Position(), Vec3{});
}

// The scale it returns to is its own object's at start, which the layout gives the effect object too; a mismatch shows
// which of the two is read.
TEST_F(EffectTest, APressScalesTheEffectObjectDownAndBackOverClampedDurations) {
  const Ptr<SceneObject> button = SceneObject::Create("Button");
  // The button has scale 3 and the effect's holder 2, so the results tell them apart. Pressed, the
  // button reaches 2 * (0.5, 0.25, 1) = (1, 0.5, 2), and released it goes to 2, not back to 3.
  button->GetTransform()->SetLocalScale({3, 3, 3});
  const Ptr<SceneObject> holder = SceneObject::Create("Effect", button);
  holder->GetTransform()->SetLocalScale({2, 2, 2});
  holder->SetActive(false);
  const auto press = holder->AddComponent<ObjectPressEffectScale>([](ObjectPressEffectScale& each) {
    each.downScale = {0.5f, 0.25f, 1};
    each.downDuration = 5;
    each.upDuration = 0;
  });
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(press->downDuration, 2);
  EXPECT_FLOAT_EQ(press->upDuration, 0.01f);
  const Ptr<forms::BaseButton> touched = forms::TouchUtil::GetTrigger<forms::BaseButton>(button);
  ASSERT_TRUE(touched) << "the parent is watched and scaled";
  const Ref<PointerEvent> event = Make<PointerEvent>();
  const auto scale = [&] { return button->GetTransform()->LocalScale(); };

  touched->OnPointerDown(*event);
  StepSeconds(1);
  EXPECT_GT(scale().x, 1);
  EXPECT_LT(scale().x, 3) << "two seconds down, half way";
  StepSeconds(1.1);
  EXPECT_EQ(scale(), (Vec3{1, 0.5f, 2}));
  touched->OnPointerUp(*event);
  StepFrames(2);
  EXPECT_EQ(scale(), (Vec3{2, 2, 2}));
}

// One slot: the last enabled holds the loading screen, and disabling any lets it go.
TEST_F(EffectTest, TheLoadingScreenIsHeldWhileAnEndWaitIsEnabled) {
  using Form = SceneLoadingForCircularForm;
  // Tests the callback before calling it, as an empty one is the normal state when nothing holds
  // the screen.
  const auto held = [] { return Form::WaitLoadingEndCallback && Form::WaitLoadingEndCallback(); };
  const TypeInfo& wait = *TypeRegistry::Find("Project.Effect.SceneLoadingUIEndWait");
  const Ptr<Component> first = SceneObject::Create("First")->AddComponent(wait);
  EXPECT_TRUE(held());
  first->SetEnabled(false);
  EXPECT_FALSE(Form::WaitLoadingEndCallback);
  first->SetEnabled(true);
  const Ptr<Component> second = SceneObject::Create("Second")->AddComponent(wait);
  EXPECT_TRUE(held());
  DestroyNow(first->Owner());
  EXPECT_FALSE(Form::WaitLoadingEndCallback) << "though the second is still enabled";
  // Disabling and enabling again is what makes the second take the slot, which it lost when the
  // first was destroyed.
  second->SetEnabled(false);
  second->SetEnabled(true);
  EXPECT_TRUE(held());
  DestroyNow(second->Owner());
  EXPECT_FALSE(Form::WaitLoadingEndCallback);
}

TEST_F(EffectTest, ListItemsScaleByTheirDistanceToTheFocus) {
  const Ptr<SceneObject> content = SceneObject::Create("Content");
  const auto focus = SceneObject::Create("Focus")->AddComponent<ListEffectFocusScale>(
      [&](ListEffectFocusScale& each) { each.listContentObject = content; });
  std::vector<Ptr<SceneObject>> items;
  // The focus is at the origin, so these are the distances. The scale falls from 1 to 0.9 over the
  // first 50 units; going on like that it would be 0.7 at 150, so 0.8 shows that the fall stops at
  // a lower limit.
  for (const float x : {0.f, 50.f, 150.f}) {
    items.push_back(SceneObject::Create("Item", content));
    items.back()->GetTransform()->SetPosition({x, 0, 0});
  }
  StepFrames(1);
  EXPECT_FLOAT_EQ(items[0]->GetTransform()->LocalScale().y, 1);
  EXPECT_FLOAT_EQ(items[1]->GetTransform()->LocalScale().y, 0.9f);
  EXPECT_FLOAT_EQ(items[2]->GetTransform()->LocalScale().y, 0.8f);
  EXPECT_TRUE(focus);
}

TEST_F(EffectTest, TheNewestOpenBlurIsTheOneDrawnAndClosingBringsBackTheOneBefore) {
  const Ptr<SceneObject> camera = SceneObject::Create("Camera");
  const auto manager = camera->AddComponent<ScreenBlurEffectManager>();
  auto add = [](float size) {
    return SceneObject::Create("Blur")->AddComponent<ScreenBlurEffect>([&](ScreenBlurEffect& each) {
      // A material for each blur lets the last check read what was written for the first one
      // alone.
      each.blurMaterial = Make<Material>(Shader::Named("blur"));
      each.blurSize = size;
    });
  };
  const auto first = add(1), second = add(2);
  ASSERT_EQ(manager->BlurList().size(), 2u);
  EXPECT_FLOAT_EQ(manager->BlurList().front()->blurSize, 2);
  // The back of the list is the older blur, which is already open, so opening it again must not
  // add a second entry.
  manager->OpenEffect(manager->BlurList().back());
  manager->OpenEffect(nullptr);
  EXPECT_EQ(manager->BlurList().size(), 2u) << "no duplicates, no null";
  second->SetEnabled(false);
  ASSERT_EQ(manager->BlurList().size(), 1u);
  EXPECT_FLOAT_EQ(manager->BlurList().front()->blurSize, 1);

  RenderTexture source(64, 32), destination(64, 32);
  manager->ProcessImage(source, destination);  // runs through both passes without a device
  // With a blurSize of 1 the value left in the material is 2.5. The second blur is disabled by
  // now, so the first is the one drawn.
  EXPECT_FLOAT_EQ(first->blurMaterial->GetFloat("_BlurSize"), 1 * (0.5f * 3 + 1));
}

}  // namespace
}  // namespace project
