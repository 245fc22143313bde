/*
 * Loads and unloads small scenes and templates, by direct calls to the asset manager and through
 * loader components, and checks what comes of it. The fixture starts the manager, writes the
 * content files, and turns the scene events into texts in one list, which callbacks add to as
 * well. Loads finish in later frames, so a test asks, lets frames pass with Settle() or Step(),
 * and then looks; checks before that wait see the states in between.
 */
#include "orvanta/asset/asset_manager.h"
#include "base/system/clock.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_loaders.h"
#include "support/base/heard_events.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

/// Takes a millisecond to be disabled.
class SlowToStop : public Component {
  REFLECTED(SlowToStop);

  void OnDisabled() override { Clock::AdvanceMilliseconds(1); }
};
DESCRIBE(SlowToStop, "Tests");

class AssetsTest : public RuntimeTest {
 protected:
  AssetsTest() {
    Start<AssetManager>();
    for (const char* name : {"a.scene", "b.scene", "c.scene"}) content.Write(name, R"({"objects": {"Rock": {}}})");
    for (const char* name : {"fern.template", "moss.template"}) content.Write(name, "{}");
    // Turns a pattern into a handler that fits events with different arguments. {0} is the event's
    // first text and {1} the next, so a load with no current scene before it gives "start
    // >a.scene".
    const auto note = [this](const char* pattern) {
      return [this, pattern](const std::string& first, const auto&... rest) {
        events.push_back(Format(pattern, first, AsText(rest)...));
      };
    };
    Hear(AssetManager::SceneLoadStart, note("start {0}>{1}"));
    Hear(AssetManager::SceneLoadCompleted, note("loaded {0}>{1}"));
    Hear(AssetManager::SceneUnLoadStart, note("unloading {0}"));
    Hear(AssetManager::SceneUnLoadCompleted, note("unloaded {0}"));
  }

  static std::string AsText(const std::string& text) { return text; }
  static std::string AsText(const Ref<Operation>&) { return {}; }
  static AssetManager& Manager() { return *AssetManager::Instance(); }
  std::vector<std::string> Events() { return std::exchange(events, {}); }

  /// An object with that one component.
  Ptr<SceneObject> AddLoader(const std::string& component) {
    // The counter rises first, so a test's first loader is "loader1".
    const std::string name = Format("loader{0}", ++m_Loaders);
    content.Write(name + ".template", R"({"components": {)" + component + "}}");
    return AssetManager::InstantiateAsset(name);
  }

  TempContent content;
  Weak<SceneObject> root = SceneObject::Create("Root");
  std::vector<std::string> events;

 private:
  int m_Loaders = 0;
};

TEST_F(AssetsTest, WhatIsMissingOrOfAnotherTypeIsNone) {
  EXPECT_TRUE(AssetManager::LoadAsset<Template>(AssetManager::AssetPathToGuid("fern.template")));
  EXPECT_FALSE(AssetManager::LoadAsset<TextAsset>("fern.template"));
  EXPECT_FALSE(AssetManager::InstantiateAsset(""));

  const auto note = [this](const char* name) { return [this, name] { events.push_back(name); }; };
  const Ptr<SceneObject> doomed = SceneObject::Create("Doomed");
  // A plain load calls back even when nothing was found, an instantiation only when it has placed
  // its object. So "never" stays out for want of an asset, and "orphan" because its parent is
  // destroyed before the load finishes.
  AssetManager::LoadAssetAsync<Template>("nowhere", note("missing"));
  AssetManager::LoadAssetAsync<Template>("", note("empty"));
  AssetManager::InstantiateAssetAsync("nowhere", note("never"));
  AssetManager::InstantiateAssetAsync("moss", note("orphan"), doomed);
  AssetManager::InstantiateAssetAsync("fern", note("fern"), root);
  DestroyNow(doomed);
  Settle();
  EXPECT_THAT(Events(), ElementsAre("empty", "missing", "fern"));
  EXPECT_TRUE(root->FindChild("fern"));
}

TEST_F(AssetsTest, ASceneGoesThroughItsStatesAndRefusesEverythingElse) {
  const std::string guid = AssetManager::AssetPathToGuid("a.scene");
  const auto load = [&] { Manager().LoadScene(guid); };
  const auto unload = [&] { Manager().UnloadScene(guid); };
  const auto refusal = [&](const std::string& why) {
    return ThrowsMessage<Error>("Scene asset '" + guid + "' is " + why);
  };
  EXPECT_THAT([] { Manager().LoadScene(""); }, ThrowsMessage<Error>("Scene asset name is invalid."));
  EXPECT_THAT(unload, refusal("not loaded yet."));

  load();
  // The name changes when the load is asked for, while the scene itself is still on its way.
  EXPECT_EQ(AssetManager::CurrentScene(), "a.scene");
  EXPECT_THAT(load, refusal("being loaded."));
  EXPECT_THAT(unload, refusal("being loaded."));
  Settle();
  EXPECT_THAT(load, refusal("already loaded."));

  unload();
  EXPECT_THAT(load, refusal("being unloaded."));
  Settle();
  EXPECT_FALSE(Scenes::Find("a"));
  EXPECT_THAT(Events(), ElementsAre("start >a.scene", "loaded >a.scene", "unloading a.scene", "unloaded a.scene"));
  EXPECT_NO_THROW(load());
  Settle();  // the load lands in this test, not in the next
}

TEST_F(AssetsTest, ACachedSceneLoadsInTheBackgroundWhateverAHandlerThrows) {
  Hear(AssetManager::SceneLoadCompleted, [] { throw Error("spoiler"); });
  Hear(AssetManager::SceneLoadCompleted, [this] { events.push_back("still told"); });
  Manager().SetCacheScene("b.scene");
  Manager().LoadScene("b.scene");
  Settle();
  EXPECT_EQ(AssetManager::CurrentScene(), "");
  EXPECT_THAT(Events(), ElementsAre("start >b.scene", "loaded >b.scene", "still told"));

  Manager().SetCurrentScene("b.scene");
  // The list was emptied above, so the three texts come from the first of these calls; the second,
  // for a scene already current, tells nothing. One completion from the load and one from the
  // switch make the two errors.
  Manager().SetCurrentScene("b.scene");
  EXPECT_THAT(Events(), ElementsAre("start >b.scene", "loaded >b.scene", "still told"));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("spoiler"), HasSubstr("spoiler")));
}

// A manager's shutdown unloads its scenes and leaves the current scene's name as it stands: the next test still starts
// with none, as a new process does.
TEST_F(AssetsTest, TheCurrentSceneOutlivesItsManager) {
  Manager().LoadScene("a.scene");
  Settle();
  Stop();
  EXPECT_FALSE(Scenes::Find("a"));
  EXPECT_EQ(AssetManager::CurrentScene(), "a.scene");
}

TEST_F(AssetsTest, UnloadingSpreadsOverFramesAndSparesWhatHasLeft) {
  Manager().LoadScene("a.scene");
  Settle();
  const Weak<Scene> scene = Scenes::Find("a");
  Weak<SceneObject> last;
  // Twenty objects that each take a millisecond to disable give the unload more work than three
  // frames get through.
  for (int i = 0; i < 20; ++i)
    (last = SceneObject::Create("Tree")->AddComponent<SlowToStop>()->Owner())->MoveToScene(scene);

  Manager().UnloadScene("a.scene");
  // Leaves after the unload has begun, so an unload that went by a list made at its start would
  // disable it too.
  last->MoveToScene(Scene::Persistent());
  Step(3);
  EXPECT_TRUE(scene->IsUnloading());
  EXPECT_THAT(scene->Roots(),
              testing::Contains(testing::Truly([](Ptr<SceneObject> each) { return each->IsActive(); })));
  Settle();
  EXPECT_FALSE(scene);
  EXPECT_TRUE(last->IsActive());
}

TEST_F(AssetsTest, ASceneThatIsGoneOrMissingBlocksNothing) {
  Manager().LoadScene("a.scene");
  Settle();
  // Unloads the scene without the manager, whose own unload then completes within the call, with
  // no frame in between.
  Scenes::Find("a")->Unload();
  Manager().UnloadScene("a.scene");
  EXPECT_EQ(Events().back(), "unloaded a.scene");
  EXPECT_THAT(Manager().GetUnloadingSceneNames(), IsEmpty());

  Manager().LoadScene("nowhere.scene");
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("nowhere.scene")));
  // No "loaded" follows a failed load, and the current scene's name ends as it was, although that
  // scene itself is gone.
  EXPECT_THAT(Events(), ElementsAre("start a.scene>nowhere.scene"));
  EXPECT_FALSE(Manager().SceneIsLoading("nowhere.scene") || Manager().SceneIsLoaded("nowhere.scene"));
  EXPECT_EQ(AssetManager::CurrentScene(), "a.scene");
}

TEST_F(AssetsTest, ALoaderWaitsAsItIsTold) {
  // A step lasts 20 ms, as one second takes 50 of them, so 1490 ms is 74.5 steps and waits for the
  // 75th. The 9 given with the fixed delays must have no effect.
  const struct {
    const char* delay;
    int time, frames;
  } cases[] = {{"None", 9, 0},       {"OneFrame", 9, 1},          {"CustomFrame", 0, 0},          {"CustomFrame", 3, 3},
               {"OneSecond", 9, 50}, {"CustomMillisecond", 0, 0}, {"CustomMillisecond", 1490, 75}};
  for (const auto& [delay, time, frames] : cases) {
    const Ptr<SceneObject> loader = AddLoader(
        Format(R"("AssetLoadTemplateSync": {{"m_LoadPeriod": "Create", "m_LoadDelay": "{0}", "m_LoadDelayTime": {1},
                            "m_Parent": ".", "m_Templates": ["fern", "", "nowhere", "moss"]}})",
               delay, time));
    int waited = 0;
    for (; loader->ChildCount() == 0 && waited < 100; ++waited) Step();
    EXPECT_NEAR(waited, frames, frames == 50 ? 1 : 0) << delay;
    // The empty and the unknown name are passed over without a gap, so moss follows fern directly.
    EXPECT_EQ(loader->Child(1)->Name(), "moss");
  }
}

TEST_F(AssetsTest, ABackgroundLoaderPlacesItsTemplatesUnlessItIsDestroyed) {
  Manager().LoadScene("a.scene");
  Settle();
  AddLoader(R"("AssetLoadTemplate": {"m_DontDestroy": true, "m_SmoothInstantiate": true, "m_Templates": ["fern"]})");
  DestroyNow(AddLoader(R"("AssetLoadTemplate": {"m_LoadPeriod": "Create", "m_Templates": ["moss"]})"));
  Settle();
  EXPECT_EQ(Scene::Persistent()->Roots().back()->Name(), "fern");
  // The first loader is still the last root here: its fern went to the persistent scene, and the
  // second loader left nothing behind.
  EXPECT_EQ(Scenes::Find("a")->Roots().back()->Name(), "loader1");
}

TEST_F(AssetsTest, ASceneLoaderReplacesTheScenesThatItIsNotToKeep) {
  Manager().LoadScene("a.scene");
  Manager().LoadScene("b.scene");
  Settle();
  // Keeps a.scene, which its list names, and drops b.scene. The loader is destroyed right after it
  // is made, yet the change goes through.
  Destroy(AddLoader(R"("AssetLoadScene": {"m_SceneAsset": "c.scene", "scenes": ["a.scene"]})"));
  Settle();
  EXPECT_THAT(Manager().GetLoadedSceneNames(), ElementsAre("a.scene", "c.scene"));

  Manager().LoadScene("b.scene");
  AddLoader(R"("AssetLoadScene": {"m_SceneAsset": "a.scene"})");
  Settle();
  // The target was loaded already, so nothing is unloaded even though this loader names no scene
  // to keep; a.scene just becomes current.
  EXPECT_THAT(Manager().GetLoadedSceneNames(), ElementsAre("a.scene", "c.scene", "b.scene"));
  EXPECT_EQ(AssetManager::CurrentScene(), "a.scene");
}

TEST_F(AssetsTest, ASceneLoaderThatIsNotToUnloadKeepsTheOtherScenes) {
  Manager().LoadScene("a.scene");
  Settle();
  AddLoader(R"("AssetLoadScene": {"m_SceneAsset": "c.scene", "unloadScene": false})");
  Settle();
  EXPECT_THAT(Manager().GetLoadedSceneNames(), ElementsAre("a.scene", "c.scene"));
}

}  // namespace
}  // namespace orvanta
