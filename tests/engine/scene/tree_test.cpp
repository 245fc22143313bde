/*
 * Builds small object trees by hand and checks what the scene promises about them: sibling order,
 * lookups, layers, poses and copies. The tests share the component and record types declared
 * first, which give lookups an interface to search by and copies some references to redirect.
 * Objects are made through SceneObject::Create, which takes an optional parent, and are then
 * changed in steps, so the later expectations of a test depend on the state that its earlier lines
 * left.
 */
#include "engine/scene/instantiate.h"
#include "support/engine/engine_test.h"

namespace engine {
namespace {

// Unrelated to Component, so a search for it must match a component by an interface that its class
// also implements.
struct IMarker {
  virtual ~IMarker() = default;
};

// A record reached only through a Ref, which puts one of its references a level deeper than the
// component's own fields.
class Rule : public PolymorphicRecord {
  REFLECTED(Rule);

 public:
  Weak<SceneObject> subject;
};
DESCRIBE(Rule, "Test").Field(FIELD(subject));

// Only targets and rule are described as fields. The other two members stay outside the
// description, so a copy does not receive their values.
class Linker : public Component, public IMarker {
  REFLECTED(Linker);
  // Keeps what the first target was at the moment of creation, which lets the copy test tell
  // whether references were already filled in by then.
  void OnCreated() override { targetWhenCreated = targets.empty() ? nullptr : targets[0]; }

 public:
  std::vector<Weak<SceneObject>> targets;
  Ref<Rule> rule;
  int notAuthored = 0;
  Weak<SceneObject> targetWhenCreated;
};
DESCRIBE(Linker, "Test").Field(FIELD(targets)).Field(FIELD(rule));

class TallTransform : public Transform {
  REFLECTED(TallTransform);
};
DESCRIBE(TallTransform, "Test");

// Each name is followed by its sibling index, so one string checks both the order and that the
// indexes run from 0 without gaps.
std::string ChildNames(Ptr<SceneObject> parent) {
  std::string names;
  for (Ptr<SceneObject> child : parent->Children()) names += child->Name() + std::to_string(child->SiblingIndex());
  return names;
}

using testing::ThrowsMessage;
using SceneTree = EngineTest;

TEST_F(SceneTree, ChildrenKeepTheirOrder) {
  Ptr<SceneObject> parent = SceneObject::Create("parent");
  for (const char* name : {"a", "b", "c", "d", "e"}) SceneObject::Create(name, parent);
  DestroyNow(parent->FindChild("a"));
  DestroyNow(parent->FindChild("c"));
  EXPECT_EQ(ChildNames(parent), "b0d1e2");
  parent->FindChild("e")->SetSiblingIndex(0);
  EXPECT_EQ(ChildNames(parent), "e0b1d2");
  // The path goes down to b, back up to the parent and then to e. An index past the end, 99 among
  // three children, puts the child last.
  parent->FindChild("b/../e")->SetSiblingIndex(99);
  EXPECT_EQ(ChildNames(parent), "b0d1e2");
  EXPECT_THROW(parent->Child(3), KeyError);
  // Errors name an object by its path, and a component by its object's path and its type.
  EXPECT_THAT([&] { parent->SetParent(parent->Child(0)); },
              ThrowsMessage<Error>("parent cannot become a child of parent/b"));
  EXPECT_THAT([&] { DestroyNow(parent->Child(0)->GetTransform()); },
              ThrowsMessage<Error>("parent/b (Engine.Transform) can only be destroyed with its object"));
}

TEST_F(SceneTree, ALayerChangeIsToldOnlyWhenTheLayerDiffers) {
  Ptr<SceneObject> lid = SceneObject::Create("lid");
  int told = 0;
  const Subscription counting = lid->OnLayerChanged.Subscribe([&] { ++told; });
  lid->SetLayer(lid->Layer());
  EXPECT_EQ(told, 0);
  lid->SetLayer(5);
  // The layer is already 5 here, so this second call must not add to the count.
  lid->SetLayer(5);
  EXPECT_EQ(told, 1);
}

// The unnamed layers are found by no name, not even an empty one.
TEST_F(SceneTree, LayersAreFoundByTheirNames) {
  const std::pair<std::string_view, int> cases[] = {{"Default", 0}, {"UI", Layers::kUi}, {"Nowhere", -1}, {"", -1}};
  for (const auto& [name, layer] : cases) EXPECT_EQ(Layers::Find(name), layer) << name;
}

TEST_F(SceneTree, LookupsHeedTheActiveState) {
  Ptr<SceneObject> root = SceneObject::Create("root");
  Ptr<SceneObject> hidden = SceneObject::Create("hidden", root);
  Ptr<Linker> deep = SceneObject::Create("deep", hidden)->AddComponent<Linker>();
  Ptr<Linker> shallow = SceneObject::Create("shallow", root)->AddComponent<Linker>();
  hidden->SetActive(false);
  hidden->SetTag("Mark");
  EXPECT_TRUE(Same(root->FindInChildren<IMarker>(), shallow));
  // Now deep wins although it lies a level lower than shallow: the search finishes the branch of
  // hidden, the first child, before it goes on to the next.
  EXPECT_TRUE(Same(root->FindInChildren<IMarker>(Inactive::Include), deep));
  // The way up from deep holds three transforms, those of deep, hidden and root. Two come back, so
  // an upward search heeds the active state as well.
  EXPECT_EQ(deep->FindAllInParents<Transform>().size(), 2u);
  EXPECT_EQ(Scene::FindAll<Linker>().size(), 1u);
  EXPECT_FALSE(Scene::FindWithTag("Mark"));
  shallow->Owner()->SetTag("Mark");
  EXPECT_TRUE(Same(Scene::FindWithTag("Mark"), shallow->Owner()));
  // A whole root asleep is searched only when the inactive are included.
  Ptr<SceneObject> asleep = SceneObject::Create("asleep");
  asleep->AddComponent<Linker>();
  asleep->SetActive(false);
  EXPECT_EQ(Scene::FindAll<Linker>().size(), 1u);
  // The three are deep, shallow and the one on asleep.
  EXPECT_EQ(Scene::FindAll<Linker>(Inactive::Include).size(), 3u);
  root->SetActive(false);
  EXPECT_FALSE(Scene::Find<Linker>());
  EXPECT_TRUE(Scene::Find<Linker>(Inactive::Include));
}

TEST_F(SceneTree, ASearchKeepsToItsReach) {
  Ptr<Linker> top = SceneObject::Create("top")->AddComponent<Linker>();
  // Linkers sit above and below this object but not on it, so each kind of search shows which way
  // it looks.
  Ptr<SceneObject> bare = SceneObject::Create("bare", top->Owner());
  Ptr<Linker> below = SceneObject::Create("below", bare)->AddComponent<Linker>();
  EXPECT_FALSE(bare->FindComponent<IMarker>()) << "an object's own search stops at the object";
  EXPECT_TRUE(bare->FindComponents<IMarker>().empty());
  EXPECT_TRUE(Same(bare->FindInParents<IMarker>(), top));
  EXPECT_TRUE(Same(bare->FindInChildren<IMarker>(), below));
  EXPECT_TRUE(Same(below->FindInParents<IMarker>(), below)) << "the object itself comes first";
}

TEST_F(SceneTree, AnAddedTransformIsTheOneThereOrAKindThatTakesItsPlaceAndPose) {
  const Ptr<SceneObject> object = SceneObject::Create("posed");
  const Ptr<Transform> plain = object->GetTransform();
  plain->SetLocalPosition({1, 2, 3});
  EXPECT_TRUE(Same(object->AddComponent<Transform>(), plain));
  const Ptr<TallTransform> tall = object->AddComponent<TallTransform>();
  EXPECT_TRUE(Same(object->GetTransform(), tall));
  EXPECT_EQ(tall->LocalPosition(), (Vec3{1, 2, 3}));
  // A request for the base kind is met by the derived transform already there, so the replacement
  // is not undone.
  EXPECT_TRUE(Same(object->AddComponent<Transform>(), tall));
}

TEST_F(SceneTree, PosesSurviveMirroredAndFlatParents) {
  Ptr<Transform> parent = SceneObject::Create("parent")->GetTransform();
  // Scale applies first, then the turn, then the offset: (1, 3, 5) scales to (-2, 6, 0), turns by
  // 90 degrees to (-6, -2, 0) and lands at (4, -2, 1). The zero scale flattens z.
  parent->SetLocalPosition({10, 0, 1});
  parent->SetLocalAngles({0, 0, 90});
  parent->SetLocalScale({-2, 2, 0});
  Ptr<Transform> child = SceneObject::Create("child", parent->Owner())->GetTransform();
  child->SetLocalPosition({1, 3, 5});
  EXPECT_EQ(child->Position(), (Vec3{4, -2, 1}));

  // The child's position is not read between the two parent moves, and they are told as one.
  int moves = 0;
  child->OnMoved.Add([&] { ++moves; });
  parent->SetLocalPosition({11, 0, 1});
  parent->SetLocalPosition({12, 0, 1});
  EXPECT_EQ(moves, 1);

  // Leaving a parent keeps the world position, which is (6, -2, 1) now that the parent stands at x
  // = 12.
  child->Owner()->SetParent(nullptr);
  EXPECT_EQ(child->LocalPosition(), (Vec3{6, -2, 1}));
  // Coming back runs the sum in reverse: (-6, -2, 0) from the parent turns back to (-2, 6, 0), and
  // dividing by the scale gives (1, 3). Nothing can be divided by the zero z scale, so local z
  // becomes 0 and the former 5 is lost.
  child->Owner()->SetParent(parent->Owner());
  EXPECT_EQ(child->LocalPosition(), (Vec3{1, 3, 0}));
  EXPECT_EQ(child->LocalScale().XY(), Vec2::One());
  parent->SetLocalAngles({0, 0, 0});
  EXPECT_EQ(child->Position(), (Vec3{10, 6, 1})) << "a turn moves the children";
}

TEST_F(SceneTree, EachAxisTurnsItsOwnPlane) {
  // Half turns, which read the same whichever way an axis turns.
  const std::pair<Vec3, Vec3> cases[] = {
      {{0, 0, 180}, {-1, -1, 0}}, {{180, 0, 0}, {1, -1, 0}}, {{0, 180, 0}, {-1, 1, 0}}};
  for (const auto& [angles, expected] : cases) {
    Ptr<Transform> parent = SceneObject::Create("parent")->GetTransform();
    parent->SetLocalAngles(angles);
    Ptr<Transform> child = SceneObject::Create("child", parent->Owner())->GetTransform();
    child->SetLocalPosition({1, 1, 0});
    const Vec3 at = child->Position();
    // A half turn in floating point leaves tiny remainders where the exact result is a whole
    // number, hence the tolerance.
    EXPECT_NEAR(at.x, expected.x, 1e-5) << angles.x << " " << angles.y << " " << angles.z;
    EXPECT_NEAR(at.y, expected.y, 1e-5) << angles.x << " " << angles.y << " " << angles.z;
    EXPECT_NEAR(at.z, expected.z, 1e-5) << angles.x << " " << angles.y << " " << angles.z;
  }
}

TEST_F(SceneTree, CopiesLeadToCopiesAndKeepOutsideReferences) {
  Ptr<SceneObject> outside = SceneObject::Create("outside");
  Ref<SceneObject> original = SceneObject::CreateDormant("crate");
  Ptr<SceneObject> lid = SceneObject::Create("lid", original);
  lid->GetTransform()->SetLocalPosition({0, 2, 0});
  lid->SetTag("Hinged");
  lid->SetLayer(5);
  Ptr<Linker> linker = original->AddComponent<Linker>();
  // One target lies inside the copied tree and one outside it: the copy must point to its own lid
  // but to the same outside object.
  linker->targets = {lid, outside};
  linker->rule = Make<Rule>();
  linker->rule->subject = lid;
  linker->notAuthored = 5;

  // Given a component, this copies its whole object with the children and returns the matching
  // component of the copy. The copy runs at once, while the dormant original stays asleep.
  Ptr<Linker> copy = Cast<Linker>(InstantiateWith(linker));
  Ptr<SceneObject> copiedLid = copy->Owner()->FindChild("lid");
  EXPECT_TRUE(copy->IsRunning() && !linker->IsAwake());
  // The first half also proves the order: references were redirected before OnCreated ran, or
  // targetWhenCreated would hold something other than the copied lid.
  EXPECT_TRUE(Same(copy->targetWhenCreated, copiedLid) && Same(copy->targets[1], outside));
  // The rule is copied too, not shared: redirecting the copy's subject left the original's subject
  // on the original lid.
  EXPECT_TRUE(Same(copy->rule->subject, copiedLid) && Same(linker->rule->subject, lid));
  EXPECT_EQ(copiedLid->GetTransform()->Position().y, 2);
  EXPECT_TRUE(copiedLid->Tag() == "Hinged" && copiedLid->Layer() == 5);
  // The undescribed member starts from its initialiser, 0, and not from the 5 set on the original.
  EXPECT_EQ(copy->notAuthored, 0);
}

}  // namespace
}  // namespace engine
