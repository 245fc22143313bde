/*
 * Tests loaders that put a copy of a template, or a sprite, in place once their turn comes. The
 * fixture writes the "hut" template and makes the main camera; a test then adds loaders and steps
 * frames. In the usual path loaders wait in a shared set, a search run as a worker task finds the
 * nearest, and at most ten load at a time; DoCheckInView instead starts those in view at once. The
 * wait set and the loading count are static, so the tests watch them to know when loading is over.
 */
#include <thread>

#include "base/object/scope_exit.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/assets.h"
#include "engine/assets/load_queue.h"
#include "forms/form/form_root.h"
#include "orvanta/thread/thread_manager.h"
#include "support/base/heard_events.h"
#include "support/forms/form_fixture.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace toolkit {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using Loader = AssetLoadTemplateByInView;

/// Notes its order as it wakes, as a component that sets itself up from its fields would.
class NotesAtWake : public Component {
  REFLECTED(NotesAtWake);

 public:
  int64_t order = 0;
  int64_t noted = 0;

 private:
  // Stays 0 until the component wakes, then keeps what order held at that moment: 1 from the
  // template alone, 7 if an override came first.
  void OnEnabled() override { noted = order; }
};
// Only order is registered, so a template or an override can set it by name, while noted cannot be
// set from data.
DESCRIBE(NotesAtWake, "Test").Field(FIELD(order));

class InViewLoading : public FormTest {
 protected:
  void SetUp() override {
    // Door and Ghost each carry a SpriteRenderer, so an override has two to choose from by index.
    // Ghost is switched off to show that a copy keeps it so.
    content.Write("hut.template",
                  R"({"children": {"Door": {"components": {"SpriteRenderer": {}, "NotesAtWake": {"order": 1}}},
        "Ghost": {"active": false, "components": {"SpriteRenderer": {}}}}})");
    StartForms();
    const Ptr<SceneObject> eye = SceneObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
  }

  // The object is placed before the loader is added; one moved later needs ResetPosition, as in
  // the first test. The template is set before prepare runs, so prepare can replace it.
  static Ptr<Loader> AddLoader(Vec3 position, const std::function<void(Loader&)>& prepare = [](Loader&) {}) {
    const Ptr<SceneObject> object = SceneObject::Create("Loader");
    object->GetTransform()->SetPosition(position);
    return object->AddComponent<Loader>([&](Loader& loader) {
      loader.template_ = "hut";
      prepare(loader);
    });
  }
  // A loader has to stay in the wait set until its load is over, hence an empty set must go with a
  // loading count of 0.
  void LoadAll() {
    StepUntil([] { return Loader::WaitLoadSet().Empty(); });
    EXPECT_EQ(Loader::LoadingCount(), 0);
  }
};

TEST_F(InViewLoading, TheTenNearestGoFirstAndNoneDuringASceneChange) {
  std::vector<Ptr<Loader>> loaders;
  // Counting down puts loaders[i] at x = (25 - i) * 100, so the last added is the nearest:
  // loaders[24] at 100, loaders[16] at 900, loaders[15] at 1000.
  for (int i = 25; i > 0; --i) loaders.push_back(AddLoader({i * 100.f, 0, 0}));
  loaders[0]->GetTransform()->SetPosition({});
  loaders[0]->ResetPosition();
  SceneLoadingForCircularForm::IsAssetLoading = true;
  Step(5);
  EXPECT_EQ(Loader::LoadingCount(), 0);

  SceneLoadingForCircularForm::IsAssetLoading = false;
  // Stops at the first frame with a load begun, while the first batch is still the one loading.
  StepUntil([] { return Loader::LoadingCount() > 0; });
  // The ten nearest are loaders[0], moved to the origin, and the nine from loaders[16] at 900 to
  // loaders[24] at 100.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(loaders[i]->IsLoading(), i == 0 || i >= 16) << i;
  StepUntil([] {
    // Checked inside the condition, so the limit is tested again each time the condition is asked,
    // not just at the end.
    EXPECT_LE(Loader::LoadingCount(), 10);
    return Loader::WaitLoadSet().Empty();
  });
  for (Ptr<Loader> loader : loaders) {
    EXPECT_EQ(loader->Owner()->ChildCount(), 1);
    EXPECT_FALSE(loader->IsLoading()) << "each has finished";
  }
}

TEST_F(InViewLoading, AForcedCheckStartsAllThatOverlapTheEnlargedView) {
  std::vector<Ptr<AssetLoadByInView>> loaders;
  // These lie just on the edge: 7.5 up is still in the view enlarged 1.5 times, while the last
  // loader below, at 7.6, is out.
  for (int i = 0; i < 11; ++i) loaders.push_back(AddLoader({0, 7.5f, 0}));
  // The object itself is out of view, but its bounds are centred at 10 - 1 = 9 and 4 high, so they
  // reach down to 7, under the edge at 7.5.
  loaders.push_back(AddLoader({0, 10, 0}, [](Loader& loader) { loader.bounds = {0, -1, 0, 4}; }));
  loaders.push_back(AddLoader({20, 0, 0}, [](Loader& loader) { loader.range = {2, 1}; }));
  // Of no reach of the view across, only its bounds, and they touch the view's middle.
  loaders.push_back(AddLoader({2, 0, 0}, [](Loader& loader) {
    loader.range = {0, 1};
    // Centred on x = 2 and 4 wide, the bounds run from 0 to 4, so touching at a single point is
    // enough.
    loader.bounds = {0, 0, 4, 0};
  }));
  // The loader stands at the origin, in view; it is judged by where its copy would go, which is
  // too high.
  loaders.push_back(AddLoader({}, [](Loader& loader) { loader.localPosition = {0, 7.6f, 0}; }));
  Loader::DoCheckInView(loaders, 1.5f);
  // All but the last of the 15 start in the call itself, with no frame stepped: a forced check is
  // not held to the limit of ten.
  EXPECT_EQ(Loader::LoadingCount(), 14);
  EXPECT_FALSE(loaders.back()->InView());
  Loader::DoCheckInView(loaders, 1.5f);
  EXPECT_EQ(Loader::LoadingCount(), 14) << "one that has begun does not begin again";
  LoadAll();
  for (size_t i = 0; i + 1 < loaders.size(); ++i) EXPECT_EQ(loaders[i]->Owner()->ChildCount(), 1) << i;
}

// Without a camera nothing is in view, however near.
TEST_F(InViewLoading, NothingIsInViewWithoutACamera) {
  const std::vector<Ptr<AssetLoadByInView>> loaders = {AddLoader({})};
  DestroyNow(Camera::Main()->Owner());
  // The loader stands at the origin, where the enlarged view would take it in if there were a
  // camera.
  Loader::DoCheckInView(loaders, 1.5f);
  EXPECT_EQ(Loader::LoadingCount(), 0);
  EXPECT_FALSE(loaders.front()->InView());
}

TEST_F(InViewLoading, TheCopyIsOverriddenBeforeItWakes) {
  const Ptr<Loader> loader = AddLoader({}, [](Loader& loader) {
    // Makes the loader begin as it is added, so IsLoading holds below before any frame is stepped.
    loader.loadOnLoadSceneCompleted = true;
    loader.localPosition = {1, 2, 0};
    loader.localScale = {2, 3, 1};
    loader.localEulerAngles = {0, 0, 90};
    // The number picks among the copy's components of that type, inactive objects included: Door's
    // SpriteRenderer is 0, Ghost's is 1, and 2 does not exist. Four entries are faulty, by type,
    // index, field name and value, and stand ahead of the good ones to show that a failure does
    // not stop the rest.
    loader.overrides = {{"engine|Engine.Nothing", "color", 0, "1"},
                        {"engine|Engine.SpriteRenderer", "color", 2, "1"},
                        {"engine|Engine.SpriteRenderer", "colour", 0, "1"},
                        {"engine|Engine.SpriteRenderer", "sortingOrder", 0, "{"},
                        {"engine|Engine.SpriteRenderer", "sortingOrder", 1, "7"},
                        {"test|Test.NotesAtWake", "order", 0, "7"}};
  });
  EXPECT_TRUE(loader->IsLoading());
  int heard = 0;
  // Each listener adds 1 only if it is called at the right moment: LoadOverEvent while the copy is
  // still inactive, LoadedEvent once Door is awake. Only both together make 2.
  Hear(Loader::LoadOverEvent, [&](Ptr<SceneObject> copy) { heard += !copy->IsActive(); });
  loader->LoadedEvent.Add([&] { heard += loader->Owner()->FindChild("hut/Door")->IsActive(); });
  LoadAll();

  EXPECT_EQ(heard, 2);
  const Ptr<SceneObject> ghost = loader->Owner()->FindChild("hut/Ghost");
  EXPECT_FALSE(ghost->ActiveSelf());
  // Ghost has no offset of its own, so the hut's scale and turn leave it at the loader's
  // localPosition.
  EXPECT_EQ(ghost->GetTransform()->Position(), (Vec3{1, 2, 0}));
  const Ptr<Transform> hut = loader->Owner()->FindChild("hut")->GetTransform();
  EXPECT_EQ(hut->LocalScale(), (Vec3{2, 3, 1}));
  EXPECT_NEAR(hut->LocalAngles().z, 90, 1e-4);
  EXPECT_EQ(ghost->FindComponent<SpriteRenderer>()->sortingOrder, 7);
  // The template's own value is 1, so 7 proves that the override was written before OnEnabled ran.
  EXPECT_EQ(loader->Owner()->FindChild("hut/Door")->FindComponent<NotesAtWake>()->noted, 7);
  EXPECT_THAT(TakeErrors(),
              ElementsAre(HasSubstr("覆盖的类型[Engine.Nothing-engine]不存在！"), HasSubstr("的组件[2]不存在！"),
                          HasSubstr("的字段[colour]不存在！"), HasSubstr("sortingOrder")));
}

TEST_F(InViewLoading, ALastingCopyIsARootThatOutlivesItsLoader) {
  // Held weakly, so the test itself does not keep the copy alive after its loader is destroyed.
  Weak<SceneObject> copy;
  Hear(Loader::LoadOverEvent, [&](Ptr<SceneObject> made) { copy = made; });
  const Ptr<Loader> loader = AddLoader({5, 0, 0}, [](Loader& loader) { loader.dontDestroy = true; });
  LoadAll();
  DestroyNow(loader->Owner());
  EXPECT_TRUE(Same(copy->GetScene(), Scene::Persistent()));
  EXPECT_TRUE(copy->FindChild("Door")->IsActive());
}

// While the worker is slow, one search for the nearest is asked for at a time: the answer of one would start the
// loaders that another found.
TEST_F(InViewLoading, OneSearchIsAskedForAtATimeHoweverSlowTheWorker) {
  std::atomic<bool> free = false;
  // However the test is left, the flag gets set; the worker's loop ends on nothing else.
  const ScopeExit freed([&] { free = true; });
  const Ptr<Loader> first = AddLoader({}), second = AddLoader({});
  // Keeps the worker busy, so that a search asked for stays in the waiting list, where it can be
  // counted.
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        while (!free) std::this_thread::sleep_for(1ms);
      },
      "Test.Hold");
  Step(3);
  // Two loaders wait and three frames have passed, yet there is one search, not one for each
  // loader or frame.
  EXPECT_EQ(std::ranges::count(ThreadManager::Instance()->Waiting(), "task AssetLoadByInView.CheckInView"), 1);
  free = true;
  LoadAll();
  EXPECT_EQ(first->Owner()->ChildCount() + second->Owner()->ChildCount(), 2);
}

// With ten loading, a search could start none of those it finds: none is asked for until fewer load.
TEST_F(InViewLoading, NoSearchIsAskedForWhileTenAreLoading) {
  content.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  content.Write("sign.template", R"({"components": {"SpriteRenderer": {},
      "AssetLoadSpriteForSpriteRendererByInView": {"spriteRenderer": ".", "sprite": "dot"}}})");
  const double budget = engine::LoadQueue::Budget();
  const ScopeExit restore([budget] { engine::Assets::SetLoadBudget(budget); });
  engine::Assets::SetLoadBudget(-1);  // one load a frame
  std::vector<Ptr<AssetLoadByInView>> signs;
  // The loop runs one past the limit, making eleven signs, so that the first finished load brings
  // the count down to exactly ten.
  for (int i = 0; i <= Loader::kMaxLoadingCount; ++i) {
    signs.push_back(AssetManager::InstantiateAsset("sign")->FindComponent<AssetLoadByInView>());
  }
  // Not among the signs handed to DoCheckInView, so it is left waiting and gives a search
  // something to find.
  const Ptr<Loader> later = AddLoader({0, 1000, 0});
  std::atomic<bool> free = false;
  const ScopeExit freed([&] { free = true; });
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        while (!free) std::this_thread::sleep_for(1ms);
      },
      "Test.Hold");
  const auto searches = [] {
    return std::ranges::count(ThreadManager::Instance()->Waiting(), "task AssetLoadByInView.CheckInView");
  };
  // Starts all eleven at once. At one load a frame, the first step leaves ten, still no room, and
  // the second leaves nine, when a search is asked for in that same step.
  Loader::DoCheckInView(signs, 1);
  Step(1);
  ASSERT_EQ(Loader::LoadingCount(), Loader::kMaxLoadingCount);
  EXPECT_EQ(searches(), 0);
  Step(1);
  EXPECT_EQ(searches(), 1) << "nine loading leave room";
  free = true;
  LoadAll();
  EXPECT_EQ(later->Owner()->ChildCount(), 1);
}

// The search's answer goes to every loader that it found and that still exists, even one disabled meanwhile.
TEST_F(InViewLoading, ALoaderDisabledDuringTheSearchIsStillGivenItsTurn) {
  std::atomic<bool> free = false;
  const ScopeExit freed([&] { free = true; });
  const Ptr<Loader> loader = AddLoader({});
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        while (!free) std::this_thread::sleep_for(1ms);
      },
      "Test.Hold");
  Step(3);
  ASSERT_EQ(std::ranges::count(ThreadManager::Instance()->Waiting(), "task AssetLoadByInView.CheckInView"), 1);
  loader->SetEnabled(false);
  free = true;
  StepUntil([&] { return loader->InView(); });
  EXPECT_TRUE(loader->IsLoaded());
  // Waits on the count and not through LoadAll, since a disabled loader does not keep the wait set
  // filled.
  StepUntil([] { return Loader::LoadingCount() == 0; });
  EXPECT_EQ(loader->Owner()->ChildCount(), 1);
}

// A copy for the scene on show is paced with the forms' scene, as the game's routing asks; one for a scene that is
// not on show waits in the idle lane and is never routed.
TEST_F(InViewLoading, OnlyACopyForTheSceneOnShowIsRoutedWithTheFormsScene) {
  std::vector<int32_t> routed;
  // The comma records the scene's handle and then answers 0, so routed lists each scene asked
  // about, in order.
  ThreadManager::Instance()->CheckIdle([&](int32_t scene) { return routed.push_back(scene), 0; });
  const Ptr<Loader> elsewhere = AddLoader({});
  ASSERT_NE(elsewhere->GetScene()->Path(), AssetManager::CurrentScene());
  LoadAll();
  EXPECT_EQ(elsewhere->Owner()->ChildCount(), 1);
  EXPECT_EQ(routed, std::vector<int32_t>{});

  const Ptr<Scene> shown = Scene::Create("Scenes/Shown.scene");
  // Two settings are needed: the active scene is where new objects are made, and the current
  // scene's path is what marks it as on show.
  Scene::SetActive(shown);
  AssetManager::Instance()->SetCurrentScene(shown->Path());
  const Ptr<Loader> onShow = AddLoader({});
  ASSERT_TRUE(Same(onShow->GetScene(), shown));
  LoadAll();
  EXPECT_EQ(onShow->Owner()->ChildCount(), 1);
  // The handle is that of the forms' scene, not of the shown scene in which the copy is made.
  EXPECT_EQ(routed, std::vector<int32_t>{FormRoot::Instance()->GetScene()->Handle()});
}

TEST_F(InViewLoading, NoLoaderIsWaitedForInVain) {
  AddLoader({}, [](Loader& loader) { loader.template_ = ""; });
  AddLoader({}, [](Loader& loader) { loader.template_ = "missing"; });
  AddLoader({})->SetEnabled(false);
  // Destroys a loader after 0 to 7 frames, so that it goes at different stages, from before its
  // first frame onwards. One left behind in the wait set would keep it from emptying in LoadAll.
  for (int frames = 0; frames < 8; ++frames) {
    const Ptr<Loader> doomed = AddLoader({});
    Step(frames);
    DestroyNow(doomed->Owner());
  }

  content.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  content.Write("sign.template", R"({"components": {"SpriteRenderer": {},
      "AssetLoadSpriteForSpriteRendererByInView": {"spriteRenderer": ".", "sprite": "dot"}}})");
  const Ptr<SceneObject> sign = AssetManager::InstantiateAsset("sign");
  LoadAll();
  const Ref<Sprite> dot = sign->FindComponent<SpriteRenderer>()->sprite;
  EXPECT_TRUE(dot);

  // A renderer with no sprite named keeps the one it has.
  content.Write("blank.template", R"({"components": {"SpriteRenderer": {},
      "AssetLoadSpriteForSpriteRendererByInView": {"spriteRenderer": "."}}})");
  const Ptr<SceneObject> blank = AssetManager::InstantiateAsset("blank");
  blank->FindComponent<SpriteRenderer>()->sprite = dot;
  int loaded = 0;
  blank->FindComponent<AssetLoadByInView>()->LoadedEvent.Add([&] { ++loaded; });
  LoadAll();
  EXPECT_TRUE(Same(blank->FindComponent<SpriteRenderer>()->sprite, dot));
  // With no sprite to load, nothing counts as loaded, so the event stays silent.
  EXPECT_EQ(loaded, 0);
}

TEST_F(InViewLoading, ASpriteThatArrivesAfterItsLoaderOrItsRendererIsGoneGoesNowhere) {
  content.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  content.Write("sign.template", R"({"children": {"Face": {"components": {"SpriteRenderer": {}}}},
      "components": {"AssetLoadSpriteForSpriteRendererByInView": {"spriteRenderer": "Face", "sprite": "dot"}}})");
  // The two lose opposite ends: orphan its loader while the renderer lives on, blind its renderer
  // while the loader lives on.
  const Ptr<SceneObject> orphan = AssetManager::InstantiateAsset("sign"),
                         blind = AssetManager::InstantiateAsset("sign");
  const Ptr<SpriteRenderer> face = orphan->FindChild("Face")->FindComponent<SpriteRenderer>();
  // Both must be under way before anything is destroyed, or no sprite would arrive late.
  ASSERT_TRUE(StepUntil([] { return AssetLoadByInView::LoadingCount() == 2; }));
  DestroyNow(orphan->FindComponent<AssetLoadByInView>());
  DestroyNow(blind->FindChild("Face"));
  StepUntil([] { return AssetLoadByInView::LoadingCount() == 0; });
  EXPECT_FALSE(face->sprite) << "its loader had gone";
  // A load whose loader or renderer has gone must still give back its place, or fewer than ten
  // could load from then on.
  EXPECT_EQ(AssetLoadByInView::LoadingCount(), 0);
}

}  // namespace
}  // namespace toolkit
