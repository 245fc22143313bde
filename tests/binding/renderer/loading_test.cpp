/*
 * Checks the loaders that bound data sets off: templates made under a node, templates placed by a
 * drop, forms opened and closed, and scenes that replace one another. The tests write their assets
 * as JSON text, put a screen or a bound renderer in front of them, then store a value or run a
 * renderer and look at what came in. A load may take several frames, so Settle or Step stands
 * between asking and checking, and leaving it out is how a test catches a load still under way.
 * The scene tests share the one AssetManager, whose list of loaded names and current scene are
 * what they compare.
 */
#include "binding/common.h"
#include "binding/renderer/scene_load.h"
#include "binding/renderer/template_load.h"
#include "engine/scene/scene.h"
#include "forms/form/form.h"
#include "forms/ui_extension/drag.h"
#include "support/binding/screen_test.h"

namespace binding {
namespace {

using testing::ElementsAre;

class Loaders : public ScreenTest {
 protected:
  /// A template whose one output is its one input.
  void WriteEcho(const std::string& name, const std::string& components = "") {
    // The components are spliced between the braces of the root object, so a caller passes whole
    // name and value pairs or nothing. The place 5, 5 gives the tests something to tell a kept
    // position from an overwritten one.
    content.Write(name + ".template", R"({"position": [5, 5], "components": {)" + components + R"(}, "children": {
      "In": {"components": {"DPReference": {}}}, "Out": {"components": {"DPReferenced": {"dataProvider": "/In"}}}}})");
  }
  // The storages before it end in a comma, so children has to hold at least one node for the text
  // to stay valid JSON.
  void ShowWithWires(const std::string& children) {
    Show(R"("In": {"components": {"DPStorageForInt64": {}}}, "Out": {"components": {"DPStorageForInt64": {}}},
            "Flag": {"components": {"DPStorageForBool": {}}}, "Name": {"components": {"DPStorageForString": {}}}, )" +
         children);
  }
  // Runs the renderer directly, without any stored value setting it off, and then waits for what
  // it started.
  void Fire(std::string_view path) {
    Part<DataRenderer>(path).Do();
    Settle();
  }
  static std::vector<std::string> LoadedScenes() { return AssetManager::Instance()->GetLoadedSceneNames(); }
};

TEST_F(Loaders, ATemplateIsThereAndWiredWhileItsFlagIsTrue) {
  WriteEcho("red");
  WriteEcho("blue");
  ShowWithWires(R"("Slot": {"components": {"RTEventListener": {"dataRenderer": "."}, "DRTemplateLoad": {
      "statusProvider": "/Flag", "templateProvider": "/Name", "dataProviders": ["/In"], "referencedStorages": ["/Out"]}}})");
  std::vector<std::string> seen;
  // Records the name of each object made, in order. The list is compared only after In has been
  // stored as well, so it also shows that a new input makes no new instance.
  Part<DRTemplateLoad>("Slot").Handle([&](Ptr<DRTemplateLoad>, Ptr<SceneObject> made) { seen.push_back(made->Name()); },
                                      true);
  Store("Flag", true);
  for (const char* name : {"red", "blue"}) {
    // Waiting in each round lets red finish before blue is asked for; otherwise red could be
    // dropped halfway and be missing from the list.
    Store("Name", name);
    Settle();
  }
  // In feeds the template's In, whose value the template's Out passes on to the screen's Out, so
  // this 9 has to arrive there.
  Store("In", 9);
  EXPECT_THAT(seen, ElementsAre("red", "blue"));
  EXPECT_EQ(Node("Slot")->ChildCount(), 1);
  // The template was saved at 5, 5, but this loader puts what it makes at the origin of the slot.
  EXPECT_EQ(Node("Slot/blue")->GetTransform()->LocalPosition(), Vec3());
  EXPECT_EQ(Stored<Int64>("Out"), 9);

  // No Settle comes between the new name and the flag, so red is still on its way when the slot is
  // told to empty.
  Store("Name", "red");
  Part<DPStorage>("Flag").SetValue(false);
  Settle();
  EXPECT_EQ(Node("Slot")->ChildCount(), 0) << "the load that was under way is dropped too";
}

// The three cases separate the two conditions: zero with a Canvas becomes one, 2 with a Canvas
// stays 2, and zero without a Canvas stays zero.
TEST_F(Loaders, ATemplateKeepsItsOwnScaleUnlessItIsACanvasSavedWithNone) {
  content.Write("flat.template", R"({"scale": [0, 0, 0], "components": {"Canvas": {}}})");
  content.Write("large.template", R"({"scale": [2, 2, 2], "components": {"Canvas": {}}})");
  content.Write("folded.template", R"({"scale": [0, 0, 0], "components": {}})");
  ShowWithWires(R"("Slot": {"components": {"RTEventListener": {"dataRenderer": "."}, "DRTemplateLoad": {
      "statusProvider": "/Flag", "templateProvider": "/Name"}}})");
  Store("Flag", true);
  for (const auto& [name, scale] :
       {std::pair{"flat", Vec3::One()}, std::pair{"large", Vec3{2, 2, 2}}, std::pair{"folded", Vec3{}}}) {
    Store("Name", name);
    Settle();
    ASSERT_TRUE(Node(std::string("Slot/") + name)) << name;
    EXPECT_EQ(Node(std::string("Slot/") + name)->GetTransform()->LocalScale(), scale) << name;
  }
}

// The first drop makes an instance, a second with the same name moves it, and a drop with another
// name replaces it.
TEST_F(Loaders, ADroppedTemplateIsMadeOnceAndThenMoved) {
  WriteEcho("red", R"("DPDragParamAcceptorForInt64": {})");
  ShowWithWires(R"("Yard": {}, "Spot": {"components": {"DPStorageForVector2": {}}}, "Slot": {"components": {
      "DRTemplateLoadForDrag": {"templateDataProvider": "/Name", "positionDataProvider": "/Spot", "parent": "/Yard"},
      "DCStoreStateByDrag": {"targetDataProvider": "/Flag"},
      "DPDragParamProviderForInt64": {"dataProvider": "/In"}, "DPDragParamAcceptorForInt64": {}}})");
  // The acceptor is found by its drag interface but read as a data provider, so the component has
  // to be both for the cast to succeed.
  const auto accepted = [](Ptr<SceneObject> object) {
    return Shown<Int64>(dynamic_cast<DataProvider*>(object->FindComponent<forms::Drag::IDragParamAcceptor>().Get()));
  };
  // The two numbers differ so that the checks can tell their sources apart: 4 comes from the
  // slot's provider, 6 is what the slot itself had accepted before the drop.
  Store("In", 4);
  Node("Slot")->FindComponent<forms::Drag::IDragParamAcceptor>()->SetDragParam(Int64::New(6));
  Store("Name", "red");
  Fire("Slot");
  // Held weakly, so that the test does not keep the instance alive and can see it go when blue
  // replaces it.
  const Weak<SceneObject> instance = Node("Yard/red");
  EXPECT_TRUE(Stored<Boolean>("Flag"));
  EXPECT_EQ(accepted(instance), 4) << "the instance is handed the parameter of where it came from";
  EXPECT_EQ(accepted(Node("Slot")), 6) << "an instance with no parameter of its own hands back nothing";

  // The same handle is checked after this drop, which shows that the instance was moved and not
  // made anew. The spot has two parts, so z becomes 0.
  Store("Spot", Vec2{3, 4});
  Fire("Slot");
  EXPECT_EQ(instance->GetTransform()->Position(), (Vec3{3, 4, 0}));
  WriteEcho("blue");
  Store("Name", "blue");
  Fire("Slot");
  EXPECT_FALSE(instance) << "another template takes the place of the first";
  EXPECT_EQ(Node("Yard")->ChildCount(), 1);
  // The instance hangs under Yard, not under Slot, so it goes only if the loader takes it along.
  // The step gives that removal a frame.
  DestroyNow(Node("Slot"));
  Step();
  EXPECT_EQ(Node("Yard")->ChildCount(), 0);
}

TEST_F(Loaders, ADropWithNoNameMakesNothingAndOneWithNoSpotKeepsTheTemplatesPlace) {
  WriteEcho("red");
  ShowWithWires(R"("Yard": {}, "Spot": {"components": {"DPStorageForVector2": {}}}, "Slot": {"components": {
      "DRTemplateLoadForDrag": {"templateDataProvider": "/Name", "positionDataProvider": "/Spot", "parent": "/Yard"}}},
      "Anywhere": {"components": {"DRTemplateLoadForDrag": {"templateDataProvider": "/Name", "parent": "/Yard"}}})");
  Store("Spot", Vec2{3, 4});
  Fire("Slot");
  EXPECT_EQ(Node("Yard")->ChildCount(), 0) << "a spot alone is nothing to place";

  Store("Name", "red");
  // Anywhere has no position provider, so the stored 3, 4 does not reach it and the instance stays
  // at the template's own 5, 5.
  Fire("Anywhere");
  ASSERT_TRUE(Node("Yard/red"));
  EXPECT_EQ(Node("Yard/red")->GetTransform()->LocalPosition(), (Vec3{5, 5, 0}));
}

TEST_F(Loaders, FormsAreOpenedWiredAndClosed) {
  WriteEcho("ui/shop", R"("UI.Form": {}, "DRFormClose": {})");
  ShowWithWires(R"(
      "Open": {"components": {"DRFormOpen": {"forms": [["ui/shop", ["/In"]]], "referencedStorages": ["/Out"]}}},
      "Close": {"components": {"DRFormCloseByName": {"formName": "ui/shop.template"}}},
      "Leave": {"components": {"DRFormOpenForAsync": {"forms": [["ui/shop"]], "closeSelf": true}}})");
  Fire("Open");
  // The second run finds the shop open and must not add another, so the count stays at 1.
  Fire("Open");
  Store("In", 4);
  EXPECT_EQ(FormManager::GetForms("shop").size(), 1);
  EXPECT_EQ(Stored<Int64>("Out"), 4);

  // Leave closes its own form only when it opens another. The shop is open already, so the screen
  // stays.
  Fire("Leave");
  EXPECT_TRUE(screen->FindComponent<Form>()->IsOpen()) << "there was nothing to open";
  // Only the difference is compared, so forms cached earlier do not matter.
  const int32_t cached = FormManager::CacheCount();
  Fire("Close");
  Settle();
  EXPECT_EQ(FormManager::CacheCount(), cached + 1) << "closed into the cache, unless told otherwise";
  // Now that the shop is closed, Leave does open it and closes the screen in return, which leaves
  // one form.
  Fire("Leave");
  EXPECT_THAT(FormManager::AllForms(), testing::SizeIs(1));

  FormManager::GetForm("shop")->FindComponent<DataRenderer>()->Do();
  Settle();
  EXPECT_THAT(FormManager::AllForms(), testing::IsEmpty());
}

TEST_F(Loaders, ScenesReplaceEachOtherAndTheWayBackIsRemembered) {
  for (const char* name : {"sea", "farm", "cave", "mine"})
    content.Write(name + std::string(".scene"), R"({"objects": {}})");
  std::vector<std::string> arrivals;
  // The x of the place tells the arrivals apart: 0 for the farm, which names no position, 2 from
  // the position of Any, and 7 from CurrentPosition on the way back. The sea, loaded without
  // customPosition, reports nothing.
  DRSceneLoad::LoadSceneSuccess = [&](const std::string& path, Vec3 at) {
    arrivals.push_back(Format("{0} {1}", path, at.x));
  };
  DRSceneLoadLast::CurrentPosition = [] { return Vec3{7, 0, 0}; };
  content.Write("doors.template", R"({"children": {
    "Sea": {"components": {"DRSceneLoadByCustom": {"scene": "sea"}}},
    "Farm": {"components": {"DRSceneLoadByCustom": {"scene": "farm", "unloadScene": false, "customPosition": true}}},
    "Any": {"components": {"DPStorageForString": {},
      "DRSceneLoad": {"dataProvider": ".", "scenes": ["sea"], "customPosition": true, "position": [2]}}},
    "Back": {"components": {"DRSceneLoadLast": {}}}}})");
  screen = AssetManager::InstantiateAsset("doors");
  // No scene has been left yet, so this has nowhere to go and must do nothing.
  Fire("Back");
  Fire("Sea");
  Fire("Farm");

  // Nothing waits for the mine, and the cave asked for next takes its place: the mine is neither
  // among the loaded scenes nor among the arrivals. The cave replaces the farm, while the sea
  // stays.
  Part<DRSceneLoad>("Any").LoadScene("mine");
  Store("Any", "cave");
  Fire("Any");
  EXPECT_THAT(LoadedScenes(), ElementsAre("sea", "cave"));
  Fire("Back");
  EXPECT_THAT(LoadedScenes(), ElementsAre("farm"));
  EXPECT_THAT(arrivals, ElementsAre("farm 0", "cave 2", "farm 7"));
  DRSceneLoadLast::Forget();  // as a new session does
  Fire("Back");
  EXPECT_THAT(LoadedScenes(), ElementsAre("farm")) << "a new session has no way back";
}

TEST_F(Loaders, ASceneAskedForWhileItLoadsInTheBackgroundBecomesCurrentWhenItIsIn) {
  for (const char* name : {"sea", "farm", "cave"}) content.Write(name + std::string(".scene"), R"({"objects": {}})");
  const Ptr<AssetManager> assets = AssetManager::Instance();
  assets->LoadScene("sea");
  Settle();
  // The scene is marked as cached before its load begins, which is what keeps it from becoming
  // current when it is in. A failed ASSERT_TRUE leaves only the lambda, not the test.
  const auto loadInTheBackground = [&](const std::string& scene) {
    assets->SetCacheScene(scene);
    assets->LoadScene(scene);
    ASSERT_TRUE(assets->SceneIsLoading(scene));
  };
  // Nobody asks for the cave: it stays in the background.
  loadInTheBackground("cave");
  Settle();
  EXPECT_EQ(AssetManager::CurrentScene(), AssetManager::GuidToAssetPath("sea"));

  loadInTheBackground("farm");
  // The farm is still loading at this point. The request must join that load, so the farm is
  // listed once, and unloadScene false keeps the sea and the cave.
  AddBound<DataRenderer>("DRSceneLoadByCustom", {{"scene", "farm"}, {"unloadScene", false}})->Do();
  Settle();
  EXPECT_EQ(AssetManager::CurrentScene(), AssetManager::GuidToAssetPath("farm"));
  EXPECT_THAT(LoadedScenes(), ElementsAre("sea", "cave", "farm"));
}

TEST_F(Loaders, ASceneThatFailsToLoadUnloadsNothingLater) {
  for (const char* name : {"sea", "farm"}) content.Write(name + std::string(".scene"), R"({"objects": {}})");
  AssetManager::Instance()->LoadScene("sea");
  // This load would replace the sea if it succeeded. Once it has failed that plan must be dropped,
  // or the farm's arrival would carry it out.
  AddBound<DataRenderer>("DRSceneLoadByCustom", {{"scene", "nowhere"}})->Do();
  Settle();
  EXPECT_FALSE(TakeErrors().empty());
  AssetManager::Instance()->LoadScene("farm");
  Settle();
  EXPECT_THAT(LoadedScenes(), ElementsAre("sea", "farm"));
}

// A load that began with no scene in the world replaces none: one that came in meanwhile stays, and nobody is placed.
TEST_F(Loaders, ASceneLoadedIntoAnEmptyWorldLeavesThoseThatCameMeanwhile) {
  content.Write("sea.scene", R"({"objects": {}})");
  // Big enough to be built over several frames, so that the sea, asked for after it, is in first.
  std::string rocks;
  // Doubled braces come out of Format as single ones and the first rock gets no comma, so the
  // piece for i = 1 reads , "Rock1": {}.
  for (int i = 0; i < 1000; ++i) rocks += Format("{0}\"Rock{1}\": {{}}", i == 0 ? "" : ", ", i);
  content.Write("cave.scene", R"({"objects": {)" + rocks + "}}");
  std::vector<std::string> arrivals;
  DRSceneLoad::LoadSceneSuccess = [&](const std::string& path, Vec3) { arrivals.push_back(path); };
  content.Write("door.template", R"({"children": {
    "Any": {"components": {"DPStorageForString": {}, "DRSceneLoad": {"dataProvider": ".", "customPosition": true}}}}})");
  screen = AssetManager::InstantiateAsset("door");
  ASSERT_THAT(LoadedScenes(), testing::IsEmpty());
  Part<DRSceneLoad>("Any").LoadScene("cave");
  while (!AssetManager::Instance()->SceneIsLoading("cave")) Step();
  // The cave's load has begun by now, so it found no scene to replace. The sea is asked for later
  // yet is listed first.
  AssetManager::Instance()->LoadScene("sea");
  Settle();
  EXPECT_THAT(LoadedScenes(), ElementsAre("sea", "cave"));
  // Any has customPosition set, so a load that replaced a scene would have reported its arrival.
  EXPECT_THAT(arrivals, testing::IsEmpty());
}

// Unlike a custom load, a list's load leaves a scene that is coming in the background where it is.
TEST_F(Loaders, AListsLoadOfASceneThatIsStillLoadingLeavesItInTheBackground) {
  for (const char* name : {"sea", "farm"}) content.Write(name + std::string(".scene"), R"({"objects": {}})");
  content.Write("door.template", R"({"children": {
    "Any": {"components": {"DPStorageForString": {}, "DRSceneLoad": {"dataProvider": ".", "scenes": ["sea"]}}}}})");
  screen = AssetManager::InstantiateAsset("door");
  const Ptr<AssetManager> assets = AssetManager::Instance();
  assets->LoadScene("sea");
  Settle();
  assets->SetCacheScene("farm");
  assets->LoadScene("farm");
  ASSERT_TRUE(assets->SceneIsLoading("farm"));
  // The farm is already on its way as a cached scene. This request neither makes it current nor
  // unloads the sea.
  Part<DRSceneLoad>("Any").LoadScene("farm");
  Settle();
  EXPECT_THAT(LoadedScenes(), ElementsAre("sea", "farm"));
  EXPECT_EQ(AssetManager::CurrentScene(), AssetManager::GuidToAssetPath("sea"));
}

}  // namespace
}  // namespace binding
