/*
 * Writes scenes and templates as text into a temporary content folder, loads them, and looks at
 * the objects that come out. The types described first offer the reader a field of each kind, and
 * Lantern also notes what it saw when it was called back, which lets a test judge the order of
 * events afterwards. The earlier tests load in one call through LoadRoot, or through ErrorOf when
 * a message is expected. The later ones load over frames, stepping until the load is done, and
 * check how the work is shared out between frames.
 */
#include "engine/assets/scenes.h"
#include "engine/assets/template.h"
#include "engine/frame/waiting.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

// The values are single bits, so a list of names in a file adds up: Warm and Flicker give 2 | 4 =
// 6.
enum class Glow { Dim = 1, Warm = 2, Flicker = 4 };
DESCRIBE_ENUM(Glow, "Test", Dim, Warm, Flicker);

// A plain value without a type name in the file. An empty {} keeps the defaults, so length stays 3
// and maker stays unset.
struct Wick {
  RECORD(Wick);
  int32_t length = 3;
  std::optional<std::string> maker;
};
DESCRIBE(Wick, "Test").Field(FIELD(length)).Field(FIELD(maker));

// The base of a field whose actual type the file picks with "$type". A type that does not derive
// from it is refused there.
class Fuel : public PolymorphicRecord {
  REFLECTED(Fuel);
};
DESCRIBE(Fuel, "Test");

class Oil : public Fuel {
  REFLECTED(Oil);

 public:
  double litres = 0;
};
DESCRIBE(Oil, "Test").Field(FIELD(litres));

// Holds one field for each kind of value a file can set. The last three are not described, so no
// file can set them; the callbacks fill them in for the tests to read.
class Lantern : public Component {
  REFLECTED(Lantern);

 public:
  float radius = 1;
  // 64 bits wide, so that a number a double cannot hold exactly shows whether the reader goes
  // through one.
  int64_t type = 0;
  uint64_t serial = 0;
  uint8_t small = 0;
  Glow glow = Glow::Dim;
  Rgba colour;
  Curve fade;
  std::vector<Wick> wicks;
  Ref<Fuel> fuel;
  // Weak, so lanterns may point at each other in a ring without keeping one another alive.
  Weak<Lantern> next;
  Weak<SceneObject> post;
  Ref<Template> spark;
  Ref<TextAsset> label;
  // Stays 0 if next was not yet resolved when the lantern was created.
  float nextRadiusWhenCreated = 0;
  uint8_t smallWhenRead = 0;
  // -1 until the lantern is told that its fields were read.
  int64_t frameWhenRead = -1;

 private:
  void OnCreated() override { nextRadiusWhenCreated = next ? next->radius : 0; }
  void OnFieldsChanged() override {
    smallWhenRead = small;
    frameWhenRead = Frame::Count();
  }
};
// These names are the keys a file may use for a Lantern; another key is refused as "no such
// field".
DESCRIBE(Lantern, "Test")
    .Field(FIELD(radius))
    .Field(FIELD(type))
    .Field(FIELD(serial))
    .Field(FIELD(small))
    .Field(FIELD(glow))
    .Field(FIELD(colour))
    .Field(FIELD(fade))
    .Field(FIELD(wicks))
    .Field(FIELD(fuel))
    .Field(FIELD(next))
    .Field(FIELD(post))
    .Field(FIELD(spark))
    .Field(FIELD(label));

// Naming a Shade alone is enough to get a Lantern on the same object, which other tests lean on.
class Shade : public Component {
  REFLECTED(Shade);
};
DESCRIBE(Shade, "Test").With(Requires<Lantern>());

// Adds a field to the transform. A file writes it on the object itself, next to "position", and
// not under "components".
class WideTransform : public Transform {
  REFLECTED(WideTransform);

 public:
  float width = 0;
};
DESCRIBE(WideTransform, "Test").Field(FIELD(width));

// Asks for a particular transform, so an object can get a WideTransform without its file naming
// one.
class Stretch : public Component {
  REFLECTED(Stretch);
};
DESCRIBE(Stretch, "Test").With(Requires<WideTransform>());

class SceneFiles : public EngineTest {
 protected:
  // Wraps the text as the object "Root" of main.scene, on the file's first line, which is why
  // messages about one-line objects say ":1:". Everything is unloaded after the write, since each
  // call uses the same file name again. The doubled braces are single ones once formatted.
  Ptr<SceneObject> LoadRoot(std::string_view object) {
    content.Write("main.scene", Format(R"({{"objects": {{"Root": {0}}}}})", object));
    Assets::UnloadAll();
    return Scenes::Load("main")->Roots().at(0);
  }

  // Only a ContentError becomes text; another exception leaves the function and fails the test.
  // "no error" lets a test expect success as well.
  std::string ErrorOf(std::string_view object) {
    try {
      LoadRoot(object);
    } catch (const ContentError& error) {
      return error.what();
    }
    return "no error";
  }

  // The path has to lead to an object that has a lantern.
  static Ptr<Lantern> LanternAt(Ptr<SceneObject> root, std::string_view path) {
    return root->FindChild(path)->FindComponent<Lantern>();
  }

  TempContent content;
};

TEST_F(SceneFiles, SetFieldsOfEveryKind) {
  // Files may write such a name in place of an integer; here it becomes the length 77 of the
  // second wick.
  RegisterConstants(
      [](std::string_view name) { return name == "ItemCode.OIL" ? std::optional<int64_t>(77) : std::nullopt; });
  content.Write("texts/sign.txt", "Open");
  // Two lanterns on one object need different keys, so the second adds "#plain". It also shows
  // that the type may be written with its group, as "Test.Lantern".
  const Ptr<SceneObject> root = LoadRoot(R"({
    // A comment.
    "tag": "Light", "layer": "UI", "position": [1, 2], "scale": [2, 2], "width": 5,
    "components": {
      "Lantern": {
        "type": -9007199254740993, "serial": 18446744073709551615, "glow": ["Warm", "Flicker"], "colour": "#ff8000",
        "fade": [[0, 1], {"time": 2, "inTangent": "Infinity"}], "wicks": [{}, {"length": "ItemCode.OIL", "maker": "Li"}],
        "fuel": {"$type": "Oil", "litres": 0.1}, "label": "sign.txt", "enabled": false
      },
      "Test.Lantern#plain": {"colour": [0, 0, 1], "small": "LayerMask.UI", "wicks": [{"length": "LayerMask.Default"}]},
      "WideTransform": {}
    }
  })");

  EXPECT_EQ(root->Tag(), "Light");
  EXPECT_EQ(root->Layer(), Layers::kUi);
  // Scale comes first and then position: 1 * 2 + 1 = 3 and 1 * 2 + 2 = 4. With only two numbers
  // given, z keeps scale 1 and position 0.
  EXPECT_EQ(root->GetTransform()->ToWorld({1, 1, 1}), (Vec3{3, 4, 1}));
  // The width is written before the component that brings the field, so the transform's type has
  // to be settled before the object's fields are set.
  EXPECT_EQ(root->FindComponent<WideTransform>()->width, 5);
  const Ptr<Lantern> full = root->FindComponents<Lantern>().at(0), plain = root->FindComponents<Lantern>().at(1);
  EXPECT_EQ(full->radius, 1);
  // This is -(2^53 + 1). Read through a double it would end in 2.
  EXPECT_EQ(full->type, -9007199254740993);
  EXPECT_EQ(full->serial, UINT64_MAX);
  EXPECT_EQ(full->glow, Glow{6});
  // Six digits leave the colour opaque, hence the FF at the end.
  EXPECT_EQ(full->colour.ToHex(), "FF8000FF");
  // The infinite tangent makes the curve a step: it holds 1 right up to the key at time 2.
  EXPECT_EQ(full->fade.Evaluate(1.9f), 1);
  EXPECT_EQ(full->wicks.at(0).length, 3);
  EXPECT_EQ(full->wicks.at(1).length, 77);
  EXPECT_EQ(full->wicks.at(1).maker, "Li");
  EXPECT_EQ(Cast<Oil>(full->fuel)->litres, 0.1);
  EXPECT_EQ(full->label->Text(), "Open");
  // A disabled component is still woken; it just does not run.
  EXPECT_TRUE(full->IsAwake() && !full->IsRunning());
  EXPECT_EQ(plain->colour.ToHex(), "0000FFFF");
  // A LayerMask name gives the layer's bit and not its number: 1 << 5 is 32.
  EXPECT_EQ(plain->small, 32);
  EXPECT_EQ(plain->smallWhenRead, 32) << "told of its fields once they are all read";
  EXPECT_EQ(plain->wicks.at(0).length, 1) << "the bit of layer 0";
}

TEST_F(SceneFiles, AnObjectsFieldsGoToTheTransformThatItsComponentsRequire) {
  // Nothing here names WideTransform. Only what Stretch requires makes "width" a known field.
  const Ptr<SceneObject> root = LoadRoot(R"({"position": [1, 2], "width": 5, "components": {"Stretch": {}}})");

  const Ptr<WideTransform> transform = Cast<WideTransform>(root->GetTransform());
  EXPECT_EQ(transform->width, 5);
  EXPECT_EQ(transform->LocalPosition(), (Vec3{1, 2, 0}));
}

TEST_F(SceneFiles, ResolveReferencesBeforeAnythingWakes) {
  // In a reference "/" starts at the scene's roots, ".." goes up one object, and what follows ":"
  // picks a component. "Lamp#2" is a second child called Lamp, as one object cannot hold the same
  // key twice.
  content.Write("main.scene", R"({"objects": {
    "Street": {"children": {
      "Lamp": {"components": {"Lantern": {"next": "../Lamp#2:spare", "post": "/Square"}}},
      "Lamp#2": {"active": false, "components": {"Lantern": {"next": "/Square"}, "Lantern#spare": {"radius": 7, "next": ":Lantern"}}}
    }},
    "Square": {"components": {"Shade": {}}}
  }})");
  const auto roots = Scenes::Load("main.scene")->Roots();
  const Ptr<Lantern> first = roots.at(0)->Child(0)->FindComponent<Lantern>();
  const Ptr<SceneObject> second = roots[0]->Child(1);

  // The "#2" only serves to tell the keys apart and is no part of the name.
  EXPECT_EQ(second->Name(), "Lamp");
  // The first lamp is created knowing the radius of a lantern that is written after it, so all
  // references were in place by then.
  EXPECT_EQ(first->nextRadiusWhenCreated, 7);
  EXPECT_TRUE(Same(first->post, roots.at(1)));
  // The chain goes from the spare lantern to the plain one on the same object, and from there to
  // the one on Square.
  EXPECT_TRUE(Same(first->next->next, second->FindComponent<Lantern>()));
  EXPECT_TRUE(Same(first->next->next->next->Owner(), roots[1]));  // a required component
  // Its object is inactive, so it never woke, and still it can be referred to.
  EXPECT_FALSE(first->next->IsAwake());
}

TEST_F(SceneFiles, NestTemplatesWithOverrides) {
  // Two files share a name, to show that "note.txt" is taken from the folder of the template that
  // writes it.
  content.Write("props/note.txt", "near");
  content.Write("note.txt", "far");
  content.Write("props/bulb.template",
                R"({"components": {"Lantern": {"radius": 2, "type": 5, "post": "/", "label": "note.txt"}}})");
  // Left and Right are both built from bulb. Right changes the radius from 2 to 3, and Left points
  // at its sibling.
  content.Write("props/pole.template", R"({"tag": "Pole", "children": {
    "Left": {"template": "bulb", "components": {"Lantern": {"next": "../Right"}}},
    "Right": {"template": "bulb", "components": {"Lantern": {"radius": 3}}}
  }})");
  // A takes the pole as it is. B adds a child and changes objects inside the template, reaching
  // them by their path from B.
  const Ptr<SceneObject> root = LoadRoot(R"({"children": {
    "A": {"template": "pole"},
    "B": {"template": "pole", "children": {"Sign": {}},
          "overrides": {"Right:Lantern": {"radius": 4, "next": "/Root/A/Left"}, "Left": {"active": false}}}
  }})");

  EXPECT_EQ(root->FindChild("B")->Tag(), "Pole");
  // The template's own children come first, Left and Right, and the added one after them.
  EXPECT_EQ(root->FindChild("B")->Child(2)->Name(), "Sign");
  // Each copy of the pole points at its own Right: 3 as the pole sets it in A, 4 as the scene
  // overrides it in B.
  EXPECT_EQ(LanternAt(root, "A/Left")->next->radius, 3);
  EXPECT_EQ(LanternAt(root, "B/Left")->next->radius, 4);
  EXPECT_FALSE(root->FindChild("B/Left")->ActiveSelf());
  const Ptr<Lantern> overridden = LanternAt(root, "B/Right");
  // Written only in bulb, and kept through two layers that change other fields.
  EXPECT_EQ(overridden->type, 5);
  EXPECT_EQ(overridden->label->Text(), "near");
  // "/" written in a template means that template's root, here the Right object. The
  // "/Root/A/Left" of the override is written in the scene and starts from the scene's roots.
  EXPECT_TRUE(Same(overridden->post, overridden->Owner()));
  EXPECT_TRUE(Same(overridden->next, LanternAt(root, "A/Left")));
}

TEST_F(SceneFiles, TemplatesStayDormantAndMayReferToEachOther) {
  // Spark refers to itself and to ember, and ember refers back to spark, so loading has to cope
  // with a circle of references.
  content.Write("spark.template",
                R"({"components": {"Lantern": {"spark": "spark", "next": "@ember:hot", "post": "@ember"}}})");
  content.Write("ember.template", R"({"components": {"Lantern": {}, "Lantern#hot": {"radius": 9, "next": "@spark"}}})");
  const Ref<Template> spark = Assets::Require<Template>("spark");
  const Ptr<Lantern> original = spark->Root()->FindComponent<Lantern>();
  // Changed on the loaded template and not in the file: a copy showing 6 was made from the
  // template's objects.
  original->radius = 6;
  const Ptr<Lantern> copy = spark->Instantiate()->FindComponent<Lantern>();

  EXPECT_FALSE(original->IsAwake());
  EXPECT_EQ(copy->Owner()->Name(), "spark");
  EXPECT_EQ(copy->radius, 6);
  EXPECT_EQ(copy->nextRadiusWhenCreated, 9);
  EXPECT_TRUE(Same(copy->spark, spark));
  // The way back through ember ends at the template's own lantern and not at the copy, as only
  // spark's own objects were copied.
  EXPECT_TRUE(Same(copy->next->next, original));
  EXPECT_TRUE(Same(copy->post, Assets::Require<Template>("ember")->Root()));
  original->spark = nullptr;  // or the template would keep itself alive
}

TEST_F(SceneFiles, NameFileObjectAndFieldOfAMistake) {
  // From Inner, one ".." reaches the template's root and the second goes past it.
  content.Write("bad.template", R"({"children": {"Inner": {"components": {"Lantern": {"next": "../.."}}}}})");
  // The hen holds an egg and the egg is built from a hen, so following them would never end.
  content.Write("hen.template", R"({"children": {"Egg": {"template": "egg"}}})");
  content.Write("egg.template", R"({"template": "hen"})");
  // Several values are just out of range: 9223372036854775808 is one more than an int64_t holds
  // and 256 one more than a uint8_t does. 1.0 is refused although it is whole, as an integer has
  // to be written as one.
  const std::pair<const char*, const char*> ofFields[] = {
      {R"("radios": 1)", "field radios: Lantern has no such field"},
      {R"("radius": "1")", "field radius: expected a number, found \"1\""},
      {R"("type": 1.0)", "field type: expected an integer"},
      {R"("type": 9223372036854775808)", "field type: expected an integer"},
      {R"("type": "ItemCode.NONE")", "field type: there is no constant \"ItemCode.NONE\""},
      {R"("small": 256)", "field small: expected what fits"},
      {R"("serial": -1)", "field serial: expected an integer without a sign"},
      {R"("glow": "Hot")", "field glow: Glow has no value \"Hot\""},
      {R"("colour": [1, 1, 1, 1, 1])", "field colour: expected a Rgba"},
      {R"("wicks": [{}, {"length": true}])", "field wicks[1].length: expected an integer, found true"},
      {R"("fuel": {"$type": "Lantern"})", "field fuel: Lantern is no Fuel"},
      {R"("next": {})", "field next: expected a reference, found an object"},
      {R"("next": "Gone")", "field next: \"Gone\" leads nowhere"},
      {R"("next": ":spare")", "field next: Root has no component \"spare\""},
      {R"("next": ":Transform")", "field next: Root (Engine.Transform) is no Lantern"},
      {R"("label": "../secret.txt")", "field label: there is no TextAsset named \"../secret.txt\""},
  };
  for (const auto& [field, message] : ofFields) {
    EXPECT_THAT(ErrorOf(Format(R"({{"components": {{"Lantern": {{{0}}}}}}})", field)),
                HasSubstr(Format("main.scene:1: Root (Lantern): {0}", message)));
  }
  const std::pair<const char*, const char*> ofObjects[] = {
      {R"({"children": {"A": {"components": {"Lantren": {}}}}})", ":1: Root/A: components: Lantren: there is no type"},
      {R"({"childern": {}})", ":1: Root (Transform): field childern:"},
      {R"({"layer": 32})", ":1: Root: layer:"},
      {R"({"overrides": {"Gone": {}}})", ":1: Root: overrides: Gone: \"Gone\" leads nowhere"},
      {R"({"template": "none"})", ":1: Root: template: there is no Template named \"none\""},
      {R"({"template": "bad"})",
       ": Root/Inner (Lantern), written in bad.template:1: field next: \"../..\" leads too far up"},
      {R"({"template": "hen"})",
       ": Root/Egg, written in egg.template:1: template: a cycle of templates: main.scene > hen.template > "
       "egg.template > "
       "hen.template"},
      {R"({"tag": "a", "tag": "b"})", ": the key \"tag\" appears twice, on line 1"},
      {"{\n\"tag\" }", ": parse error at line 2"},
      {"{\n  \"children\": {\"A\": {\n    \"layer\": \"Sky\"}}}", ":3: Root/A: layer: expected the name of a layer"},
  };
  for (const auto& [object, message] : ofObjects)
    EXPECT_THAT(ErrorOf(object), HasSubstr(Format("main.scene{0}", message)));
  // None of the failed loads left a scene behind.
  EXPECT_TRUE(Scene::Loaded().empty());
}

TEST_F(SceneFiles, RefuseWhatWouldExhaustMemoryOrStack) {
  // Each template holds the next one twice, so t0 would grow to 2^20 copies of t20, over a million
  // objects out of 21 tiny files.
  for (int level = 0; level < 20; ++level) {
    content.Write(Format("t{0}.template", level),
                  Format(R"({{"children": {{"A": {{"template": "t{0}"}}, "B": {{"template": "t{0}"}}}}}})", level + 1));
  }
  content.Write("t20.template", "{}");
  EXPECT_THAT(ErrorOf(R"({"template": "t0"})"), HasSubstr("more than 100,000 objects"));
  EXPECT_THAT(ErrorOf(std::string(100'000, '[')), HasSubstr("nested too deeply"));
  // Objects nested deeper than a file may nest its values, through a template.
  const auto chain = [](int levels, std::string inner) {
    // Each level puts one more object around the inner one.
    for (int level = 0; level < levels; ++level) inner = R"({"children": {"Inner": )" + inner + "}}";
    return inner;
  };
  content.Write("half.template", chain(50, "{}"));
  // 49 objects lie around the root of half, which brings 50 and the empty one inside them: 49 + 51
  // = 100. One level more is refused.
  EXPECT_EQ(ErrorOf(chain(49, R"({"template": "half"})")), "no error") << "100 deep";
  EXPECT_THAT(ErrorOf(chain(50, R"({"template": "half"})")), HasSubstr("objects are nested too deeply"));
}

TEST_F(SceneFiles, LoadAndUnloadInLaterFrames) {
  content.Write("maps/farm.scene", R"({"objects": {"Lamp": {"components": {"Lantern": {}}}}})");
  // One load goes by the id of a path. The other names a scene that has no file, so that it fails
  // in the same frames.
  const Ref<SceneLoad> load = Scenes::LoadAsync(Assets::IdOfPath("maps/farm.scene")),
                       missing = Scenes::LoadAsync("sea");
  Weak<Lantern> awakeAtCompletion;
  // Looks from inside the completion, to show that the scene is already awake when the callback
  // runs.
  load->Then([&] { awakeAtCompletion = Scene::Find<Lantern>(); });
  EXPECT_FALSE(load->IsDone());
  EXPECT_THAT(Waiting::List(), testing::Contains("the scene sea"));

  StepFrames();
  EXPECT_TRUE(awakeAtCompletion->IsRunning());
  EXPECT_EQ(load->GetScene()->Path(), "maps/farm.scene");
  EXPECT_TRUE(missing->Failed());
  // An asynchronous load throws nothing at its caller: it is marked as failed and the reason goes
  // to the log.
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("\"sea\"")));
  StepFrames(3);
  EXPECT_THAT(Waiting::List(), testing::IsEmpty()) << "what a small scene's reading kept goes in a frame";

  const Ref<Operation> unload = Scenes::UnloadAsync(Scenes::Find("farm"));
  // Asking for the unload leaves the scene in place until frames have passed.
  EXPECT_TRUE(awakeAtCompletion);
  StepFrames();
  EXPECT_TRUE(unload->IsDone());
  EXPECT_FALSE(awakeAtCompletion);
  // With the scene gone there is nothing to unload, and no operation comes back.
  EXPECT_FALSE(Scenes::UnloadAsync(Scenes::Find("farm")));
}

// Large enough that its file is read and parsed in the background.
TEST_F(SceneFiles, ALargeSceneIsBuiltOverFramesAndWakesWhole) {
  const size_t count = 6 * Scenes::kPiecesPerFrame;
  std::string objects = R"("Lamp": {"components": {"Lantern": {}}})";
  for (size_t index = 0; index < count; ++index) {
    objects +=
        Format(R"(, "Post{0}": {{"position": [{0}, 0], "components": {{"Shade": {{}}}}, "children": {{"Top": {{}}}}}})",
               index);
  }
  // Points from the last root back to the first, which was read frames earlier.
  objects += R"(, "Last": {"components": {"Lantern": {"post": "/Lamp", "small": 7}}})";
  content.Write("big.scene", "{\"objects\": {" + objects + "}}");
  ASSERT_GT(objects.size(), 64u * 1024);
  // The mistake stands at the very end, after a whole scene's worth of good objects.
  content.Write("broken.scene", "{\"objects\": {" + objects + R"(, "Bad": {"components": {"Nothing": {}}}}})");
  const Ref<SceneLoad> load = Scenes::LoadAsync("big"), broken = Scenes::LoadAsync("broken");
  int frames = 0;
  ASSERT_TRUE(StepUntil([&] {
    // Has to come first: once the load is done the scene is placed, and the check below would
    // fail.
    if (load->IsDone()) return true;
    ++frames;
    EXPECT_FALSE(Scene::FindByPath("big.scene")) << "nothing is placed before the end";
    return false;
  }));
  EXPECT_GT(frames, 3) << "spread over frames";
  const Ptr<Scene> scene = load->GetScene();
  ASSERT_EQ(scene->Roots().size(), count + 2);
  // Lamp is root 0, so root number count is the last post, whose x is count - 1.
  EXPECT_EQ(scene->Roots()[count]->GetTransform()->Position(), (Vec3{static_cast<float>(count - 1), 0, 0}));
  EXPECT_TRUE(scene->Roots()[count]->FindComponent<Lantern>()) << "what the last post's shade requires is there too";
  EXPECT_TRUE(Same(scene->Roots().back()->FindComponent<Lantern>()->post, scene->Roots().front()))
      << "a reference reaches an object read in an earlier frame";
  EXPECT_EQ(scene->Roots().back()->FindComponent<Lantern>()->smallWhenRead, 7) << "the last object read hears it too";
  // What the reading kept goes over the next frames, and the scene stays as it was placed.
  EXPECT_THAT(Waiting::List(), testing::Contains("the release of the scene big.scene"));
  // Six shares of posts with two objects each make 12 frames for the objects alone, and the loop
  // has to take more than twice that. The limit of 1000 ends it if the release never finishes.
  int releasing = 0;
  while (std::ranges::count(Waiting::List(), "the release of the scene big.scene") > 0 && releasing < 1000) {
    StepFrames();
    ++releasing;
  }
  // Two objects a post, and the post's text holds more pieces than they: that text goes a part a frame as well.
  EXPECT_GT(releasing, 2 * (2 * count / Scenes::kPiecesPerFrame));
  EXPECT_LT(releasing, 1000);
  EXPECT_EQ(scene->Roots().size(), count + 2);
  EXPECT_TRUE(Same(scene->Roots().back()->FindComponent<Lantern>()->post, scene->Roots().front()));
  ASSERT_TRUE(StepUntil([&] { return broken->IsDone(); }));
  EXPECT_TRUE(broken->Failed());
  EXPECT_FALSE(Scene::FindByPath("broken.scene")) << "a mistake leaves nothing behind";
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("Nothing")));
}

// The components hear that they were read a frame's share of objects at a time, as the objects were read.
TEST_F(SceneFiles, ALargeSceneTellsItsComponentsAShareAFrame) {
  // One object and one lantern to a root, so this is exactly three shares.
  const size_t count = 3 * Scenes::kPiecesPerFrame;
  std::string objects = R"("Lamp0": {"components": {"Lantern": {}}})";
  for (size_t index = 1; index < count; ++index) {
    objects += Format(R"(, "Lamp{0}": {{"components": {{"Lantern": {{}}}}}})", index);
  }
  content.Write("lamps.scene", "{\"objects\": {" + objects + "}}");
  const Ref<SceneLoad> load = Scenes::LoadAsync("lamps");
  ASSERT_TRUE(StepUntil([&] { return load->IsDone(); }));
  ASSERT_FALSE(load->Failed());
  // Counts the lanterns by the frame in which they were told.
  std::map<int64_t, size_t> heardIn;
  for (const Ptr<SceneObject>& root : load->GetScene()->Roots()) {
    ++heardIn[root->FindComponent<Lantern>()->frameWhenRead];
  }
  // Three frames of at most one share each, for three shares of lanterns, leave every frame with a
  // full share.
  EXPECT_EQ(heardIn.size(), 3u);
  for (const auto& [frame, lanterns] : heardIn) EXPECT_LE(lanterns, Scenes::kPiecesPerFrame) << "frame " << frame;
}

// Large enough that each file is read and parsed in the background.
TEST_F(SceneFiles, ALargeFileThatDoesNotParseFailsItsOwnLoadAlone) {
  std::string objects = R"("Post0": {"position": [0, 0]})";
  for (int index = 1; index < 2000; ++index) objects += Format(R"(, "Post{0}": {{"position": [{0}, 0]}})", index);
  const std::string text = "{\"objects\": {" + objects + "}}";
  ASSERT_GT(text.size(), 64u * 1024);
  // Two different mistakes: torn lacks its last brace, while doubled is closed properly but
  // repeats the key "Post7".
  content.Write("torn.scene", text.substr(0, text.size() - 1));
  content.Write("doubled.scene", text.substr(0, text.size() - 2) + R"(, "Post7": {}}})");
  content.Write("whole.scene", text);
  // All three are under way together, so a failure could spoil its neighbour if they shared any
  // state.
  const Ref<SceneLoad> torn = Scenes::LoadAsync("torn"), doubled = Scenes::LoadAsync("doubled"),
                       whole = Scenes::LoadAsync("whole");
  ASSERT_TRUE(StepUntil([&] { return torn->IsDone() && doubled->IsDone() && whole->IsDone(); }));
  EXPECT_TRUE(torn->Failed());
  EXPECT_TRUE(doubled->Failed());
  // Either file may fail first, so the order of the messages is left open.
  EXPECT_THAT(log.Errors(), UnorderedElementsAre(HasSubstr("torn.scene"), HasSubstr("doubled.scene")));
  ASSERT_FALSE(whole->Failed());
  EXPECT_EQ(whole->GetScene()->Roots().size(), 2000u);
  EXPECT_FALSE(Scene::FindByPath("torn.scene"));
  EXPECT_FALSE(Scene::FindByPath("doubled.scene"));
}

// The owner looks at a scene's roots while they are dormant, a few at a time over frames, each once and in order; the
// scene is placed in a frame after the last look.
TEST_F(SceneFiles, AnOwnerSeesEachRootOnceBeforeTheSceneWakes) {
  // Two objects a post: the last look takes fewer than its share.
  const size_t count = Scenes::kPiecesPerFrame + 50;
  // One lamp and two objects a post come to two full shares and about a hundred objects over,
  // which calls for a third look.
  std::string objects = R"("Lamp": {"components": {"Lantern": {}}})";
  for (size_t index = 0; index < count; ++index) {
    objects += Format(R"(, "Post{0}": {{"children": {{"Top": {{}}}}}})", index);
  }
  content.Write("posts.scene", "{\"objects\": {" + objects + "}}");
  // Everything shown to the owner within one frame.
  struct Look {
    int64_t frame;
    std::vector<std::string> names;
    size_t objects = 0;
    size_t last = 0;  // objects of the last root looked at
  };
  std::vector<Look> looks;
  Scenes::BeforeWake = [&](const std::string& path, std::span<const Ref<SceneObject>> roots) {
    EXPECT_EQ(path, "posts.scene");
    EXPECT_FALSE(Scene::FindByPath("posts.scene"));
    // The hook may be called more than once in a frame; such calls are added to the same look.
    if (looks.empty() || looks.back().frame != Frame::Count()) looks.push_back({Frame::Count()});
    for (const Ref<SceneObject>& root : roots) {
      if (const Ptr<Lantern> lantern = root->FindComponent<Lantern>()) EXPECT_FALSE(lantern->IsAwake());
      looks.back().names.push_back(root->Name());
      looks.back().last = 1 + root->ChildCount();
      looks.back().objects += looks.back().last;
    }
  };
  // The hook refers to locals of this test, so it has to be unset even when an ASSERT leaves
  // early.
  const ScopeExit unset([] { Scenes::BeforeWake = nullptr; });
  const Ref<SceneLoad> load = Scenes::LoadAsync("posts");
  int64_t placedIn = 0;
  load->Then([&] { placedIn = Frame::Count(); });
  ASSERT_TRUE(StepUntil([&] { return load->IsDone(); }));
  ASSERT_FALSE(load->Failed());

  std::vector<std::string> seen, expected{"Lamp"};
  for (size_t index = 0; index < count; ++index) expected.push_back(Format("Post{0}", index));
  ASSERT_GT(looks.size(), 2u);
  for (size_t index = 0; index < looks.size(); ++index) {
    const Look& look = looks[index];
    seen.insert(seen.end(), look.names.begin(), look.names.end());
    // The root that reaches the share may overshoot it, but no further root may follow. With a
    // share of 10, 9 objects and a root of 2 make 11, which passes as 11 - 2 is below 10.
    EXPECT_LT(look.objects - look.last, Scenes::kPiecesPerFrame) << "look " << index << " went on past its share";
    // Only the last look may fall short of a share.
    if (index + 1 < looks.size()) EXPECT_GE(look.objects, Scenes::kPiecesPerFrame) << "look " << index;
  }
  // Comparing the whole list in order also rules out a root that was skipped or shown twice.
  EXPECT_EQ(seen, expected);
  EXPECT_GT(placedIn, looks.back().frame);
  EXPECT_EQ(load->GetScene()->Roots().size(), count + 1);
}

}  // namespace
}  // namespace engine
