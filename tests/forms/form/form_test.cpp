#include "display/render/screen.h"
#include "display/ui/canvas.h"
#include "forms/common.h"
#include "forms/form/form_root.h"
#include "support/base/clean_slate.h"
#include "support/base/heard_events.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> s_Steps;
ON_EACH_TEST(FormNotes) { s_Steps.clear(); }

class TracedForm : public Form {
  REFLECTED(TracedForm);

  void OnOpen(const Any& data) override {
    s_Steps.push_back("OnOpen " + data.ToString());
    if (data.Equals("fail")) throw Error("cannot open");
  }
  void OnShow(const Any& data, bool isOpen) override { s_Steps.push_back(Format("OnShow {0}", isOpen)); }
  void OnHide(bool isClose) override { s_Steps.push_back(Format("OnHide {0}", isClose)); }
  void OnClose() override { s_Steps.push_back("OnClose"); }
};
DESCRIBE(TracedForm, "Tests");

/// Opens its form again as it is switched off, once.
class ReopenedOnDisable : public Component {
  REFLECTED(ReopenedOnDisable);

 public:
  static inline bool s_Reopen = false;

 private:
  void OnDisabled() override {
    if (std::exchange(s_Reopen, false)) FormManager::Open("again");
  }
};
DESCRIBE(ReopenedOnDisable, "Tests");

class Forms : public FormTest {
 protected:
  Forms() { StartForms(); }

  void WriteForm(const std::string& name, const std::string& fields = "") {
    content.Write("ui/" + name + ".template", R"({"components": {"TracedForm": {)" + fields + R"(}, "CanvasScaler": {}},
      "children": {"Safe": {"components": {"RectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}}}})");
  }
  /// Opens and closes a form that many times.
  Weak<Form> Use(const std::string& name, int times = 1) {
    WriteForm(name);
    Weak<Form> form;
    for (; times > 0; --times) (form = FormManager::Open(name))->Close();
    return form;
  }
  static std::vector<int32_t> Layers(const std::vector<Ptr<Form>>& forms) {
    std::vector<int32_t> layers;
    for (Ptr<Form> form : forms) layers.push_back(form->Layer());
    return layers;
  }
  static void TraceHooks() {
    Hear(FormManager::OpenPrepare, [](Ptr<Form>, bool isCache) { s_Steps.push_back(Format("prepare {0}", isCache)); });
    Hear(FormManager::OpenEnd, [] { s_Steps.push_back("end"); });
  }
};

TEST_F(Forms, OpenAndCloseInTheirOrder) {
  WriteForm("bag", R"("m_Layer": 5000)");
  TraceHooks();
  const auto trace = [](auto& event, const char* name) { Hear(event, [name] { s_Steps.push_back(name); }); };
  trace(FormManager::FormLayerChanged, "layer");
  trace(FormManager::FormAwake, "awake");
  trace(FormManager::FormVisibleChanged, "visible");
  trace(FormManager::FormOpen, "open");
  trace(FormManager::FormShow, "show");
  trace(FormManager::FormHide, "hide");
  trace(FormManager::FormClose, "close");

  const Ptr<Form> form = FormManager::Open("bag", -1, "wood", {}, [] { s_Steps.push_back("initialize"); });
  EXPECT_THAT(std::exchange(s_Steps, {}), ElementsAre("layer", "prepare False", "initialize", "awake", "visible",
                                                      "open", "OnOpen wood", "visible", "show", "OnShow True", "end"));
  EXPECT_EQ(form->Layer(), 5001);
  EXPECT_EQ(RectTransform::Of(form)->Size(), (Vec2{1280, 720}));

  form->Close();
  form->Close();
  EXPECT_THAT(std::exchange(s_Steps, {}), ElementsAre("visible", "hide", "OnHide True", "close", "OnClose"));
  EXPECT_FALSE(form->Owner()->IsActive());

  EXPECT_TRUE(Same(FormManager::Open("bag"), form));
  EXPECT_THAT(s_Steps, ElementsAre("prepare True", "open", "OnOpen ", "visible", "show", "OnShow True", "end"));
}

// Only a negative layer asks for the template's own; layer 0 is a band like any other.
TEST_F(Forms, AnAskedLayerOfZeroOutranksTheTemplates) {
  WriteForm("bag", R"("m_Layer": 5000)");
  EXPECT_EQ(FormManager::Open("bag", 0)->Layer(), 1);
  EXPECT_EQ(FormManager::Open("bag", -1)->Layer(), 5001);
}

TEST_F(Forms, StackWithinBandsAndDrawInThatOrder) {
  WriteForm("a");
  FormManager::Open("a", 3500);
  const Ptr<Form> low = FormManager::Open("a");
  EXPECT_EQ(low->Owner()->SiblingIndex(), 0) << "under the one of the higher band";
  const Ptr<Form> hidden = FormManager::Open("a", 2900);
  EXPECT_THAT(Layers(FormManager::AllForms()), ElementsAre(2001, 2002, 3001));

  low->SetLayer(2999);
  const Ptr<Form> newest = FormManager::Open("a");
  EXPECT_THAT(Layers(FormManager::AllForms()), ElementsAre(2002, 2999, 2999, 3001));
  for (int index = 0; Ptr<Form> form : FormManager::AllForms()) EXPECT_EQ(form->Owner()->SiblingIndex(), index++);
  EXPECT_EQ(newest->Owner()->SiblingIndex(), 2);

  hidden->Hide();
  EXPECT_THAT(Layers(FormManager::AllVisibleForms(FormSortType::Smaller)), ElementsAre(3001, 2999, 2999));
  EXPECT_TRUE(Same(FormManager::GetForm(2002), hidden));
}

// Nought is a layer like any other, asked for or a form's own: only kOwnLayer asks for the form's own or the default.
TEST_F(Forms, LayerNoughtIsALayerLikeAnyOther) {
  WriteForm("a");
  WriteForm("b", R"("m_Layer": 0)");
  EXPECT_EQ(FormManager::Open("a", 0)->Layer(), 1);
  EXPECT_EQ(FormManager::Open("b")->Layer(), 2);
}

// A form on the first layer of the band above belongs to that band: the next form of this one still opens at its foot.
TEST_F(Forms, TheFirstLayerOfTheBandAboveIsNoneOfThisBand) {
  WriteForm("a");
  FormManager::Open("a")->SetLayer(3000);
  EXPECT_EQ(FormManager::Open("a")->Layer(), 2001);
}

// A default below zero opens forms into a band that runs up from its start: that of -1500 holds -1000 to -1.
TEST_F(Forms, ABandBelowZeroStacksAsTheOthersDo) {
  WriteForm("a");
  FormManager::DefaultLayer = -1500;
  FormManager::Open("a");
  FormManager::Open("a");
  FormManager::DefaultLayer = kDefaultLayer;
  FormManager::Open("a", -1);
  EXPECT_THAT(Layers(FormManager::AllForms()), ElementsAre(-999, -998, 2001));
}

TEST_F(Forms, CloseByAliasAndByGroup) {
  WriteForm("shop");
  const Weak<Form> first = FormManager::Open("ui/shop.template", -1, {}, "trade");
  const Weak<Form> second = FormManager::Open("shop");
  EXPECT_EQ(FormManager::GetForms("ui/shop.template").size(), 2u);
  EXPECT_EQ(FormManager::CloseByGroup(std::nullopt), 1);
  EXPECT_EQ(FormManager::Close("ui/shop.template", /*forbidCache=*/true), 1);
  Step();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);

  DestroyNow(FormManager::Open("shop")->Owner());
  EXPECT_THAT(FormManager::AllForms(), IsEmpty());
}

TEST_F(Forms, OneWhoseOpeningThrewStaysHiddenAndRefusesToClose) {
  WriteForm("bag");
  const Ptr<Form> form = FormManager::Open("bag", -1, "fail");
  EXPECT_FALSE(form->IsVisible());
  EXPECT_EQ(FormManager::Close("bag"), 1);
  form->Open({});
  EXPECT_TRUE(form->IsOpen());
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("cannot open"), "界面bag开启流程中不允许关闭！",
                                        "界面bag已经打开，不允许再次打开！"));
}

TEST_F(Forms, MissingAndWrongTemplatesOpenNothing) {
  content.Write("rock.template", "{}");
  std::vector<bool> answers;
  const auto answer = [&](Ptr<Form> form) { answers.push_back(static_cast<bool>(form)); };
  EXPECT_FALSE(FormManager::Open("nowhere"));
  FormManager::OpenAsync("nowhere", -1, answer);
  FormManager::PreOpen("nowhere", false, answer);
  Settle();
  EXPECT_THAT(TakeErrors(), IsEmpty());

  EXPECT_FALSE(FormManager::Open("rock"));
  FormManager::PreOpen("rock", true, answer);
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("rock.template"), HasSubstr("rock.template")));
  EXPECT_THAT(answers, ElementsAre(false));
}

TEST_F(Forms, APreloadedOneSleepsUntilItsFirstOpening) {
  WriteForm("map");
  TraceHooks();
  Weak<Form> preloaded, opened;
  FormManager::PreOpen("map", false, [&](Ptr<Form> form) { preloaded = form; });
  Settle();
  EXPECT_FALSE(preloaded->IsAwake());

  FormManager::OpenAsync("map", -1, [&](Ptr<Form> form) { opened = form; });
  EXPECT_TRUE(Same(opened, preloaded));
  EXPECT_EQ(s_Steps.front(), "prepare False");

  FormManager::OpenAsync("map", -1, [] { ADD_FAILURE() << "it is open already"; });
  WriteForm("help");
  FormManager::OpenAsync("help", 4000);
  EXPECT_FALSE(FormManager::GetForm("help"));
  Settle();
  EXPECT_THAT(Layers(FormManager::AllForms()), ElementsAre(2001, 4001));
}

TEST_F(Forms, CloseWhenAnotherSceneBecomesCurrent) {
  WriteForm("bag");
  WriteForm("hud", R"("m_CloseOnSceneChange": false)");
  content.Write("cave.scene", R"({"objects": {}})");
  FormManager::Open("bag");
  FormManager::Open("hud");

  AssetManager::Instance()->SetCacheScene("cave.scene");
  AssetManager::Instance()->LoadScene("cave.scene");
  Settle();
  EXPECT_TRUE(FormManager::GetForm("bag"));

  AssetManager::Instance()->SetCurrentScene("cave.scene");
  EXPECT_FALSE(FormManager::GetForm("bag"));
  EXPECT_TRUE(FormManager::GetForm("hud"));
}

TEST_F(Forms, TheCacheKeepsTheRecentAndTheOftenOpened) {
  FormManager::SetCacheCapacity(2);  // one name in each level
  const Weak<Form> twice = Use("twice", 2);
  const Weak<Form> alsoTwice = Use("also_twice", 2);
  const Weak<Form> thrice = Use("thrice", 3);
  Step();
  EXPECT_TRUE(twice);
  EXPECT_FALSE(alsoTwice);

  const Weak<Form> once = Use("once");
  Step();
  EXPECT_FALSE(twice);
  EXPECT_TRUE(once);
  EXPECT_TRUE(Same(FormManager::Open("thrice"), thrice));

  FormManager::ClearCache();
  Step();
  EXPECT_FALSE(once);
  EXPECT_TRUE(thrice);
  EXPECT_EQ(FormManager::CacheCount(), 0);
  EXPECT_THROW(FormManager::SetCacheCapacity(1), Error);
}

TEST_F(Forms, ANameLeftEmptyInTheRecentLevelIsOpenedAfreshThoughTheOtherLevelKeepsOne) {
  FormManager::SetCacheCapacity(2);  // one name in each level
  WriteForm("bag");
  const Weak<Form> first = FormManager::Open("bag");
  const Weak<Form> second = FormManager::Open("bag");
  EXPECT_EQ(FormManager::Close("bag"), 2);
  Use("hat");  // the bag's two move to the often opened level
  const Weak<Form> taken = FormManager::Open("bag");
  ASSERT_TRUE(Same(taken, first) || Same(taken, second));
  const Weak<Form> left = Same(taken, first) ? second : first;
  taken->Close();  // back in the recent level, which pushes the hat out
  EXPECT_TRUE(Same(FormManager::Open("bag"), taken));

  const Ptr<Form> fresh = FormManager::Open("bag");
  EXPECT_FALSE(Same(fresh, left));
  EXPECT_FALSE(Same(fresh, taken));
  EXPECT_TRUE(left) << "still waiting in the often opened level";
}

// A form opened again while its closing switches it off stays where open forms are, rather than in the cache.
TEST_F(Forms, OneOpenedAgainAsItIsPutAwayStaysOpenInItsLayer) {
  content.Write("ui/again.template",
                R"({"components": {"TracedForm": {}, "CanvasScaler": {}, "ReopenedOnDisable": {}}})");
  const Ptr<Form> form = FormManager::Open("again");
  const Ptr<SceneObject> layer = form->Owner()->Parent();
  ReopenedOnDisable::s_Reopen = true;
  form->Close();
  Step();
  EXPECT_FALSE(ReopenedOnDisable::s_Reopen);
  EXPECT_TRUE(form->IsOpen());
  EXPECT_TRUE(form->Owner()->IsActive());
  EXPECT_TRUE(Same(form->Owner()->Parent(), layer));
}

TEST_F(Forms, TheCacheKeepsFiveOfAName) {
  WriteForm("tip");
  // Heard until the fixture has let its forms go too, after this body's locals.
  const auto destroyed = std::make_shared<int>(0);
  Hear(FormManager::FormDestroy, [destroyed] { ++*destroyed; });
  for (int i = 0; i < 7; ++i) FormManager::Open("tip");
  EXPECT_EQ(FormManager::Close("tip"), 7);
  Step();
  EXPECT_EQ(root->FindAllInChildren<Form>(Inactive::Include).size(), 5u);
  EXPECT_EQ(*destroyed, 2) << "the manager tells of each one it lets go";
}

TEST_F(Forms, SafeRootsFollowTheScreen) {
  WriteForm("hud", R"("m_SafeRoot": "Safe")");
  const Ptr<RectTransform> safe = FormManager::Open("hud")->SafeRoot();
  EXPECT_EQ(safe->Size(), (Vec2{1280, 720}));

  Screen::SetSize(2400, 1080);
  Screen::SetSafeMargins(90, 30, 60, 0);
  Step();
  EXPECT_EQ(FormManager::Resolution, (Vec2{1600, 720}));
  EXPECT_EQ(safe->OffsetMin(), (Vec2{60, 20}));
  EXPECT_EQ(safe->OffsetMax(), (Vec2{-40, 0}));
  safe->SetOffsetMin({});
  Step();
  EXPECT_EQ(safe->OffsetMin(), Vec2{}) << "it is fitted again only when the safe area changes, not every frame";

  Screen::SetSize(2560, 1920);
  Step();
  EXPECT_EQ(FormManager::Resolution, (Vec2{1280, 960})) << "a narrow screen scales with its width";
  EXPECT_EQ(FormManager::ScreenResolution, (Vec2{2560, 1920}));
}

// The canvas scales with the screen's height unless the screen is narrower for its height than the reference; a screen
// of the reference's own shape scales with the height.
TEST_F(Forms, TheRootScalesWithTheHeightUnlessTheScreenIsNarrower) {
  const Ptr<CanvasScaler> scaler = root->FindComponent<CanvasScaler>();
  for (const auto& [width, height, match] : {std::tuple{2400, 1080, 1.f}, {2048, 1536, 0.f}, {1280, 720, 1.f}}) {
    Screen::SetSize(width, height);
    Step();
    EXPECT_EQ(scaler->match, match) << width << " by " << height;
  }
}

// Shut down, the manager lets go of every form, even of one that would not close while its scene lives on. Started
// again, it tells of each form's awakening once.
TEST_F(Forms, AManagerStartedAgainTellsOfAnAwakeningOnce) {
  WriteForm("bag");
  FormManager::Open("bag", -1, "fail");
  TakeErrors();
  SingletonManager::ReleaseAll();
  EXPECT_THAT(TakeErrors(), ElementsAre("界面bag开启流程中不允许关闭！"));
  EXPECT_THAT(FormManager::AllForms(), IsEmpty());
  Stop();
  StartForms();
  root = AssetManager::InstantiateAsset("form_root");
  Step(2);
  int awakenings = 0;
  Hear(FormManager::FormAwake, [&] { ++awakenings; });
  FormManager::Open("bag");
  EXPECT_EQ(awakenings, 1);
}

// A form made at another scale and place is shown at the root's; a depth of its own would draw it out of its layer's
// order.
TEST_F(Forms, AFormIsShownAtTheRootsScaleAndPlaceWhateverItsOwn) {
  content.Write("ui/big.template", R"({"scale": [2, 2], "position": [30, 40, -50],
    "components": {"TracedForm": {}, "CanvasScaler": {}}})");
  const Ptr<Form> form = FormManager::Open("big");
  EXPECT_EQ(form->GetTransform()->LocalScale(), Vec3::One());
  EXPECT_EQ(form->GetTransform()->LocalPosition(), Vec3());
  EXPECT_EQ(RectTransform::Of(form)->Size(), (Vec2{1280, 720}));
}

// A root that does not fill the screen keeps its own rectangle, unless its scaler matches the screen's width or height
// and the rectangle's shape is more than a hundredth off the screen's. A hundredth exactly is within: a strip of 3200
// by 64 (0.02 high for its width) keeps a rectangle of 3200 by 32 (0.01).
TEST_F(RuntimeTest, ARootInTheWorldTakesTheScreensShapeOnlyWhenItMatchesASide) {
  const Ptr<SceneObject> object = SceneObject::Create("Root");
  object->AddComponent<Canvas>()->SetMode(CanvasMode::World);
  const Ptr<CanvasScaler> scaler = object->AddComponent<CanvasScaler>();
  const Ptr<FormRoot> root = object->AddComponent<FormRoot>();
  using enum CanvasScaler::Mode;
  const struct {
    CanvasScaler::Mode mode;
    int width, height;
    Vec2 rect, resolution;
  } cases[] = {
      {MatchWidthOrHeight, 1280, 720, {1000, 1000}, {1280, 720}},
      {Constant, 1280, 720, {1000, 1000}, {1000, 1000}},
      {Expand, 1280, 720, {1000, 1000}, {1000, 1000}},
      {MatchWidthOrHeight, 3200, 64, {3200, 32}, {3200, 32}},
      {MatchWidthOrHeight, 3200, 64, {3200, 31}, {3200, 64}},
  };
  for (const auto& [mode, width, height, rect, resolution] : cases) {
    Screen::SetSize(width, height);
    scaler->mode = mode;
    RectTransform::Of(object)->SetSize(rect);
    root->Initialize();
    EXPECT_EQ(FormManager::Resolution, resolution) << static_cast<int>(mode) << " " << height << " " << rect.y;
  }
}

// A form tells of each change of its layer from the first one that it was given, layer 0 included; the first is none.
TEST_F(RuntimeTest, AFormTellsOfEachChangeOfItsLayerAfterTheFirst) {
  const Ptr<Form> form = SceneObject::Create("Form")->AddComponent<Form>();
  std::vector<std::pair<int32_t, int32_t>> changes;
  Hear(form->FormLayerChanged, [&](Ptr<Form>, int32_t from, int32_t to) { changes.emplace_back(from, to); });
  for (const int32_t layer : {0, 0, 2000, 0}) form->SetLayer(layer);
  EXPECT_THAT(changes, ElementsAre(std::pair{0, 2000}, std::pair{2000, 0}));
}

TEST_F(RuntimeTest, TheFormManagerWaitsForTheOneRoot) {
  Start<FormManager>();
  Step(2);
  EXPECT_THROW(FormManager::Open("bag"), Error);

  const Ptr<FormRoot> first = SceneObject::Create("First")->AddComponent<FormRoot>();
  SceneObject::Create("Second")->AddComponent<FormRoot>();
  Settle();
  EXPECT_THAT(TakeErrors(), ElementsAre("FormRoot只允许存在一个！"));
  EXPECT_TRUE(first->Owner()->FindChild("FormCache"));
}

}  // namespace
}  // namespace forms
