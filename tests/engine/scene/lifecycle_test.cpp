/*
 * Checks the order and timing of component hooks as objects are created, switched, moved,
 * destroyed and unloaded. Each Probe writes its hooks into one shared list and checks every step
 * against a small state machine of its own. A test can also hang a callback on every hook, to
 * throw, unload a scene or change the tree from inside. The last test does this at random and then
 * compares the state of the tree with its rules.
 */
#include <random>

#include "engine/scene/instantiate.h"
#include "support/base/clean_slate.h"
#include "support/engine/engine_test.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Entries are the object's name and the hook, such as "a created", in the order they ran across
// all probes.
std::vector<std::string> s_Calls;
ON_EACH_TEST(LifecycleNotes) { s_Calls.clear(); }
// Runs at the end of every Probe hook. Tests let it capture their locals by reference, so the
// fixture's destructor must clear it before another test's probes can call it.
std::function<void(Component&, std::string_view hook)> s_OnHook;

// Empties the list as it hands it over, so each check sees only the calls since the last one.
std::vector<std::string> TakeCalls() { return std::exchange(s_Calls, {}); }

/// Records its hooks, and checks that they come in a legal order.
class Probe : public Component {
  REFLECTED(Probe);

  void OnCreated() override { Note("created", State::New, State::Off); }
  void OnEnabled() override { Note("enabled", State::Off, State::On); }
  void OnFirstFrame() override { Note("first", State::On, State::On); }
  void OnFixedUpdate() override { Note("fixed", State::On, State::On); }
  void OnUpdate() override { Note("update", State::On, State::On); }
  void OnLateUpdate() override { Note("late", State::On, State::On); }
  void OnDisabled() override { Note("disabled", State::On, State::Off); }
  void OnDestroyed() override { Note("destroyed", State::Off, State::Gone); }

  // Created leads from New to Off, enabled to On, disabled back to Off, and destroyed from Off to
  // Gone. The hooks of a frame need On and leave it so.
  enum class State { New, Off, On, Gone };
  void Note(std::string_view hook, State from, State to) {
    // The state changes before the callback below runs, because the callback may set off further
    // hooks on this same probe, and those must find the new state.
    EXPECT_EQ(std::exchange(m_State, to), from) << hook;
    s_Calls.push_back(Format("{0} {1}", Owner()->Name(), hook));
    if (s_OnHook) s_OnHook(*this, hook);
  }
  State m_State = State::New;

 public:
  // A probe may be freed only if it was never created in the hooks' sense or was told of its
  // destruction; being freed while On or Off fails the test.
  ~Probe() override { EXPECT_TRUE(m_State == State::New || m_State == State::Gone); }
};

class NeedsProbe : public Component {
  REFLECTED(NeedsProbe);
};
DESCRIBE(NeedsProbe, "Test").With(Requires<Probe>()).With(OnePerObject{});

// Counts constructors against destructors, so it shows when memory is really freed, not when the
// destroyed hook runs.
int s_LiveBags = 0;

/// Stands for whatever a component holds on to: textures, handlers, other objects.
class Bag : public Component {
  REFLECTED(Bag);

 public:
  Bag() { ++s_LiveBags; }
  ~Bag() override { --s_LiveBags; }
};

class Lifecycle : public EngineTest {
 protected:
  ~Lifecycle() override { s_OnHook = nullptr; }

  static Ptr<SceneObject> Probed(std::string name, Ptr<SceneObject> parent = nullptr) {
    Ptr<SceneObject> object = SceneObject::Create(std::move(name), parent);
    object->AddComponent<Probe>();
    return object;
  }
};

TEST_F(Lifecycle, NothingRunsUntilTheObjectIsActive) {
  Ptr<SceneObject> parent = SceneObject::Create("parent");
  parent->SetActive(false);
  Probed("a", parent);
  Probed("b", parent)->FindComponent<Probe>()->SetEnabled(false);
  // Its parent was never active, so this object goes without any hook, not even destroyed.
  DestroyNow(Probed("never", parent));
  StepFrames();
  EXPECT_THAT(TakeCalls(), IsEmpty());

  parent->SetActive(true);
  // The component on b is disabled, so it is created but not enabled. For the same reason it is
  // destroyed at the end without a disabled hook.
  EXPECT_THAT(TakeCalls(), ElementsAre("a created", "a enabled", "b created"));
  // A fixed step is 0.02 seconds, so 0.05 holds two of them, with 0.01 left over. They run after
  // the first-frame hook and before the update.
  StepFrames(1, 0.05);
  EXPECT_THAT(TakeCalls(), ElementsAre("a first", "a fixed", "a fixed", "a update", "a late"));
  DestroyNow(parent);
  EXPECT_THAT(TakeCalls(), ElementsAre("a disabled", "a destroyed", "b destroyed"));
}

TEST_F(Lifecycle, DeferredAndTimedDestruction) {
  Weak<SceneObject> soon = Probed("soon"), later = Probed("later");
  Destroy(soon);
  Destroy(later, 0.5f);
  EXPECT_TRUE(soon);
  // After 0.4 seconds the plain Destroy has taken effect, but the one set for 0.5 has not; the
  // next 0.2 seconds carry it past its time.
  StepSeconds(0.4);
  EXPECT_TRUE(!soon && later);
  StepSeconds(0.2);
  EXPECT_FALSE(later);
}

TEST_F(Lifecycle, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  Probed("a");
  Probed("b");
  // Only a's update throws. Its own late update and b's update must still run in the same frame.
  s_OnHook = [](Component& probe, std::string_view hook) {
    if (hook == "update" && probe.Owner()->Name() == "a") throw Error("broken");
  };
  StepFrames();
  EXPECT_THAT(TakeCalls(), testing::IsSupersetOf({"b update", "a late"}));
  EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("broken")));
}

TEST_F(Lifecycle, RequiredComponentsComeFirst) {
  Ptr<SceneObject> object = SceneObject::Create("a");
  object->AddComponent<NeedsProbe>();
  EXPECT_TRUE(Is<Probe>(object->ComponentsView()[1]));
  // The second one breaks OnePerObject; the line after shows that a transform cannot be destroyed
  // on its own.
  EXPECT_THROW(object->AddComponent<NeedsProbe>(), Error);
  EXPECT_THROW(DestroyNow(object->GetTransform()), Error);
}

TEST_F(Lifecycle, ADestroyedObjectLetsGoOfItsComponentsThoughSomethingStillHoldsIt) {
  // Other bags may be alive already, so the test compares with this count and not with zero.
  const int before = s_LiveBags;
  const Ref<SceneObject> held = SceneObject::Create("held");
  held->AddComponent<Bag>();
  SceneObject::Create("child", held)->AddComponent<Bag>();
  EXPECT_EQ(s_LiveBags, before + 2);
  DestroyNow(held);
  // Until the frame ends, whoever is still working with them (a hook, a caller's loop) may touch them.
  EXPECT_EQ(s_LiveBags, before + 2);
  StepFrames();
  EXPECT_EQ(s_LiveBags, before);
}

TEST_F(Lifecycle, UnloadingSparesPersistentObjects) {
  Weak<Scene> scene = Scene::Create("scenes/farm.scene");
  Weak<SceneObject> local = Probed("local"), kept = Probed("kept");
  kept->MoveToScene(Scene::Persistent());
  // The first hook of local's destruction unloads the scene that local is still in. The object
  // kept was moved out before and must stay active.
  s_OnHook = [&](Component&, std::string_view) {
    if (scene) scene->Unload();
  };
  DestroyNow(local);
  EXPECT_TRUE(!scene && !local && kept->IsActive());
}

TEST_F(Lifecycle, AHandleOrAPathFindsItsOwnSceneWhileItIsLoaded) {
  const Ptr<Scene> farm = Scene::Create("scenes/farm.scene"), sea = Scene::Create("scenes/sea.scene");
  EXPECT_EQ(Scene::FindByHandle(sea->Handle()).Get(), sea.Get());
  EXPECT_EQ(Scene::FindByHandle(farm->Handle()).Get(), farm.Get());
  EXPECT_EQ(Scene::FindByHandle(Scene::Persistent()->Handle()).Get(), Scene::Persistent().Get());
  EXPECT_EQ(Scene::FindByPath("scenes/sea.scene").Get(), sea.Get());
  EXPECT_EQ(Scene::FindByPath("scenes/farm.scene").Get(), farm.Get());
  // Copied while the scene is still loaded, to ask for it afterwards.
  const int32_t unloaded = sea->Handle();
  sea->Unload();
  EXPECT_FALSE(Scene::FindByHandle(unloaded));
  EXPECT_FALSE(Scene::FindByPath("scenes/sea.scene"));
  farm->Unload();
}

TEST_F(Lifecycle, TheObjectsOfASceneThatUnloadsSeeItUnloading) {
  // Held by a Ref, so that the hook can ask the scene about itself while it unloads.
  const Ref<Scene> scene = Scene::Create("scenes/farm.scene");
  Probed("local");
  std::vector<bool> seen;
  s_OnHook = [&](Component&, std::string_view hook) {
    if (hook == "destroyed") seen.push_back(scene->IsUnloading());
  };
  scene->Unload();
  EXPECT_THAT(seen, ElementsAre(true));
}

TEST_F(Lifecycle, HooksMayDoAnything) {
  // A fixed seed, used through plain remainders, so a failure can be repeated.
  std::mt19937 random(7);
  int budget = 0;
  auto anyObject = [&]() -> Ptr<SceneObject> {
    auto transforms = Scene::FindAll<Transform>(Inactive::Include);
    // With no object left a new root is made, so the caller gets an object in either case.
    return transforms.empty() ? SceneObject::Create("root") : transforms[random() % transforms.size()]->Owner();
  };
  auto meddle = [&](Ptr<SceneObject> object) {
    Ptr<SceneObject> other = anyObject();
    // Empty when the object has no probe; case 2 checks for that, while case 4 passes it on as it
    // is.
    Ptr<Probe> probe = object->FindComponent<Probe>();
    switch (random() % 10) {
      case 0:
        return object->SetActive(!object->ActiveSelf());
      case 1:
        // Placing an object under its own descendant would close a loop, so in that case it
        // becomes a root.
        return other->IsWithin(object) ? object->SetParent(nullptr) : object->SetParent(other);
      case 2:
        return probe ? probe->SetEnabled(!probe->Enabled()) : void();
      case 3:
        return DestroyNow(object);
      case 4:
        return DestroyNow(probe);
      case 5:
        // Copies are made only while the object has fewer than two children; otherwise it is
        // destroyed, which checks the growth of the tree.
        return object->ChildCount() < 2 ? void(Instantiate(object, other)) : Destroy(object);
      case 6:
        return object->SetSiblingIndex(random() % 3);
      // Taken three times in ten. Two in three of the new objects go under the given one, the rest
      // become roots.
      default:
        return void(Probed("new", random() % 3 ? object : nullptr));
    }
  };
  s_OnHook = [&](Component& probe, std::string_view) {
    // A meddling hook sets off more hooks, so the budget bounds the recursion: from 8, at most 7
    // of them may meddle before the count reaches 0.
    if (random() % 3 == 0 && --budget > 0) meddle(random() % 2 ? probe.Owner() : anyObject());
  };
  for (int round = 0; round < 1500; ++round) {
    budget = 8;
    meddle(anyObject());
    if (round % 3 == 0) StepFrames();
    s_Calls.clear();
    for (Ptr<Probe> probe : Scene::FindAll<Probe>(Inactive::Include)) {
      Ptr<SceneObject> object = probe->Owner();
      // An object is active only if its own switch is on and its parent is active. Checking this
      // at each probe's object compares the stored state with the tree as it now stands.
      ASSERT_EQ(object->IsActive(), object->ActiveSelf() && (!object->Parent() || object->Parent()->IsActive()));
      ASSERT_EQ(probe->IsRunning(), probe->Enabled() && object->IsActive());
    }
    // At rounds 99, 199 and so on everything is unloaded, with the meddling callback still in
    // place.
    if (round % 100 == 99) Scene::UnloadAll();
  }
  EXPECT_THAT(log.Errors(), IsEmpty());
}

}  // namespace
}  // namespace engine
