/*
 * Tests what the game tells the player outside its ordinary forms: error and tip texts, the
 * loading dialog and the bars for gained or lost resources, along with form preloading and the
 * word filter. Each test builds small templates under the root, calls a static function or the
 * component, steps time and reads the result from storage providers with Shown. The requests are
 * static and may come before the component that serves them, so many checks are about what waits,
 * what is replaced and what is forgotten.
 */
#include "base/system/fresh_start.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/dp_role_name.h"
#include "project/base/error_handler.h"
#include "project/base/form_pre_open.h"
#include "project/base/loading_dialog.h"
#include "project/base/resource_tooltip_handler.h"
#include "project/base/sensitive_word.h"
#include "project/common.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/table/container.schema.h"
#include "rules/table/text.schema.h"
#include "support/base/heard_events.h"
#include "support/binding/binding_test.h"
#include "support/forms/form_fixture.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Counts how often it is asked to draw, which shows whether a dialog redraws once for each text or
// more often.
class DrawCounter : public DataRenderer {
  REFLECTED(DrawCounter);

 public:
  int draws = 0;

 private:
  void Execute() override { ++draws; }
};
DESCRIBE(DrawCounter, "Tests");

// Throws its object's name, so the logged errors tell which objects were prepared and in what
// order.
class EarlyRiser : public Component, public IFormPreOpen {
  REFLECTED(EarlyRiser);

  void PreOpen() override { throw Error(Owner()->Name()); }
};
DESCRIBE(EarlyRiser, "Tests");

class Notices : public FormTest {
 protected:
  void SetUp() override { StartForms<TransactionManager, BindingDriver, LocalizationManager>(); }

  // The template stays in `content` under its name, so a test can instantiate a second copy later
  // without building it again.
  Ptr<SceneObject> Build(const std::string& name, std::string_view object) {
    content.Write(name + ".template", object);
    return AssetManager::InstantiateAsset(name, root);
  }
};

TEST_F(Notices, TheLastTextWaitsUntilItsStorageCanTakeIt) {
  const Ptr<SceneObject> screen = Build("screen", R"({
    "components": {"ErrorHandler": {"storageForString": "Error", "storageForInt64": "Error"},
                   "TipHandler": {"storageForString": "Tip", "storageForInt64": "Tip"}},
    "children": {"Error": {"active": false, "components": {"DPStorageForString": {}, "DPStorageForInt64": {}}},
                 "Tip": {"components": {"DPStorageForString": {}, "DPStorageForInt64": {}}}}})");
  const auto errors = screen->FindComponent<ErrorHandler>();
  // The Error storages are on an inactive object and cannot take a text yet. Only one text waits,
  // so "second" replaces "first".
  ErrorHandler::ShowError("first");
  ErrorHandler::ShowError("second");
  TipHandler::ShowTip("tip");
  Step(3);
  EXPECT_EQ(Shown<String>(screen->FindComponent<TipHandler>()->storageForString), "tip");

  screen->FindChild("Error")->SetActive(true);
  Step();
  EXPECT_EQ(Shown<String>(errors->storageForString), "second");
  // The number stored beside the text is the time at which it was delivered.
  EXPECT_EQ(Shown<Int64>(errors->storageForInt64), Time::Now());
  // The waiting text is emptied on delivery, so that it is not delivered again.
  EXPECT_EQ(ErrorHandler::_text, "");
}

TEST_F(Notices, TheLoadingDialogShowsForItsTimeEvenIfAskedBeforeItExists) {
  std::vector<std::string> events;
  Hear(LoadingDialog::OnOpen, [&](const std::string& text) { events.push_back("open " + text); });
  Hear(LoadingDialog::OnClose, [&](const std::string& text) { events.push_back("close " + text); });
  // No dialog exists yet, so the request has to wait for the one built next.
  LoadingDialog::Show("connecting", 1);
  const auto dialog = Build("dialog", R"({"components": {"DPStorageForString": {}, "DrawCounter": {},
      "LoadingDialog": {"drText": ".", "storageForString": "."}}})")
                          ->FindComponent<LoadingDialog>();
  StepSeconds(0.5);
  EXPECT_EQ(Shown<String>(dialog->storageForString), "connecting");

  // A new request replaces both the text and the time left. Asked at 0.5 seconds for 2 more, the
  // dialog is still there after 1.9 of them, though the first request would have ended long
  // before, and is gone after 2.1.
  LoadingDialog::Show("queuing", 2);
  StepSeconds(1.9);
  EXPECT_TRUE(LoadingDialog::IsShown());
  EXPECT_EQ(Shown<String>(dialog->storageForString), "queuing");
  EXPECT_EQ(dialog->FindComponent<DrawCounter>()->draws, 2);
  StepSeconds(0.2);
  // One opening and one closing: a new text in an open dialog does not open it again. The closing
  // carries the latest text.
  EXPECT_THAT(events, ElementsAre("open connecting", "close queuing"));

  // A second dialog logs an error and switches itself off, leaving the first in charge.
  const Ptr<SceneObject> second = AssetManager::InstantiateAsset("dialog", root);
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::StartsWith("不允许有多个加载弹窗")));
  EXPECT_FALSE(second->IsActive());
  LoadingDialog::OnClose.Clear();
}

// Asked again once it has closed, the dialog opens at once; a fresh start forgets the text a former session showed.
TEST_F(Notices, TheLoadingDialogOpensAgainAtOnceAndAFreshStartForgetsItsText) {
  std::vector<std::string> events;
  Hear(LoadingDialog::OnOpen, [&](const std::string& text) { events.push_back("open " + text); });
  Hear(LoadingDialog::OnClose, [&](const std::string& text) { events.push_back("close " + text); });
  const auto dialog = Build("dialog", R"({"components": {"DPStorageForString": {}, "DrawCounter": {},
      "LoadingDialog": {"drText": ".", "storageForString": "."}}})")
                          ->FindComponent<LoadingDialog>();
  Step();
  EXPECT_FALSE(LoadingDialog::IsShown()) << "nothing asked for it";
  for (const char* text : {"saving", "loading"}) {
    LoadingDialog::Show(text, 1);
    // True as soon as Show returns, before any step, and false again as soon as Close does.
    EXPECT_TRUE(LoadingDialog::IsShown()) << text;
    Step();
    EXPECT_EQ(Shown<String>(dialog->storageForString), text);
    LoadingDialog::Close();
    EXPECT_FALSE(LoadingDialog::IsShown()) << text;
  }
  LoadingDialog::Show("syncing", 1);
  base::FreshStart::Raise();
  // Forgets what was heard so far, so that the list below holds only what follows the fresh start.
  events.clear();
  Step();
  EXPECT_FALSE(LoadingDialog::IsShown()) << "the former session's dialog closes";
  LoadingDialog::Show("welcome", 1);
  // The closing comes from the step and the opening from Show itself, as no step lies between.
  // Both carry an empty text where "syncing" would otherwise appear.
  EXPECT_THAT(events, ElementsAre("close ", "open ")) << "not the former session's text";
  LoadingDialog::OnClose.Clear();
}

TEST_F(Notices, PreloadedFormsPrepareThemselvesWhateverTheOthersThrow) {
  content.Write("Talk.template", R"({"components": {"UI.Form": {}, "EarlyRiser": {}},
      "children": {"Line": {"components": {"EarlyRiser": {}}}}})");
  // The empty name is passed over without an error, since only the two thrown names are expected
  // below.
  Build("preloader", R"({"components": {"FormPreOpen": {"forms": ["", "Talk"]}}})");
  Step();
  Settle();
  // The error of the form's own object does not keep its child from being prepared.
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("Talk"), testing::HasSubstr("Line")));
  // Preparing a form does not open it.
  EXPECT_FALSE(FormManager::GetForm("Talk"));
}

TEST_F(Notices, BlockedWordsAreFoundOnceTheListHasLoaded) {
  // The list mixes line endings and has an empty line, which must not become a word, as an empty
  // word would be found in every text. The last word contains a space.
  content.Write("words.txt", "ab\r\n\nc\n坏 蛋");
  LocalizationManager::Instance()->AddRawString(TranslateCode::ROLE_NAME, "Sailor");
  DPRoleName::SetRoleName("Crab");
  const Ptr<DataProvider> shownName = AddBound("DPRoleName");
  EXPECT_EQ(Shown<String>(shownName), "Crab");

  std::vector<bool> answers;
  const Callback<void(bool)> note = [&](bool clean) { answers.push_back(clean); };
  // Before the list has loaded only the empty text gets its answer, as there is nothing to find in
  // it. The others wait.
  for (const char* text : {"xaby", "xaby", "xa", ""}) SensitiveWord::Verify(text, note);
  EXPECT_THAT(answers, ElementsAre(true));
  Build("filter", R"({"components": {"SensitiveWord": {"textAsset": "words"}}})");
  Settle();
  for (const char* text : {"C", "c", "坏蛋", "大坏 蛋"}) SensitiveWord::Verify(text, note);
  // After the first answer come those that waited: false for "xaby", given once though it was
  // asked twice, and true for "xa". Then the four new texts: "C" passes because case counts, "c"
  // is blocked, "坏蛋" passes without its space and "大坏 蛋" is blocked.
  EXPECT_THAT(answers, ElementsAre(true, false, true, true, false, true, false));
  // "Crab" contains the blocked "ab", so once the list is there the translated default name is
  // shown instead.
  EXPECT_EQ(Shown<String>(shownName), "Sailor");
}

/// A bar lasts 1.8 seconds.
class Tooltips : public Notices {
 protected:
  // These are the rows of the tables below. kPurse is a container whose currency is represented by
  // resource 2, kCoin.
  static constexpr Tid kWood = 1, kCoin = 2, kAxe = 3, kShell = 4, kPurse = 7;

  void SetUp() override {
    Notices::SetUp();
    InstallContent(R"(
table ResourceTable
  1 type=[1]
  2 type=[1]
  3 type=[ResourceTypeCode.UNIQUE]
  4 type=[ResourceTypeCode.COLLECTION_ITEM]
table ResourceContainerTable
  7 currency_represent=2
)");
    content.Write("bar.template",
                  R"({"components": {"Image": {}, "DPStorageForInt64#id": {}, "DPStorageForInt64#count": {},
      "Animator": {"controller": {"$type": "AnimatorController", "parameters": {"State": "Bool"},
                   "layers": {"Base": {"states": {"Rise": {"clip": {"length": 2}}}}}}},
      "ResourceTooltipReceive": {"storageForResourceId": ":id", "storageForChangeNum": ":count", "animator": "."}}})");
    content.Write("gold_bar.template", R"({"template": "bar"})");
    // Resource 2 has a template of its own, so a bar for kCoin is an object named "gold_bar",
    // which lets a test find it by name.
    handler = Build("tooltips", R"({"components": {"DPStorageForBool#a": {}, "DPStorageForInt64#b": {},
      "DPStorageForBool#c": {}, "DPStorageForInt64#d": {},
      "ResourceTooltipHandler": {"template": "@bar", "overrideTemplates": [[2, "@gold_bar"]], "parent": ".",
        "storageForBool": ":a", "storageForInt64": ":b", "collectionItemStateStorage": ":c", "collectionItemTidStorage": ":d"}}})")
                  ->FindComponent<ResourceTooltipHandler>();
    Step();
  }

  // Reads each bar's resource and change. A bar that has run out is kept inactive for later use
  // and is not listed.
  std::vector<std::pair<Tid, int64_t>> Bars() const {
    std::vector<std::pair<Tid, int64_t>> bars;
    for (const auto bar : handler->FindAllInChildren<ResourceTooltipReceive>()) {
      bars.emplace_back(Shown<Int64>(bar->storageForResourceId), Shown<Int64>(bar->storageForChangeNum));
    }
    return bars;
  }

  Weak<ResourceTooltipHandler> handler;
};

TEST_F(Tooltips, APushBecomesNetBarsOneAfterAnother) {
  BatchResourceChangeInfo push;
  // Wood gains 10 - 2 = 8 here and loses 3 below, which makes one bar of 5. The ship's loss of 1
  // is left out, or it would be 4.
  push.AddChangeInfo({.ResTid = kWood, .ResOldCount = 2, .ResCount = 10}, true);
  push.AddChangeInfo({.ResTid = kAxe, .ResCount = 1}, true);
  push.AddChangeInfo({.ResTid = kShell, .ResCount = 1}, true);
  // Resource 99 has no row in the table and gets no bar.
  push.AddChangeInfo({.ResTid = 99, .ResCount = 1}, true);
  push.AddChangeInfo({.ResTid = kWood, .ResOldCount = 3}, false);
  push.AddChangeInfo({.ContainerTid = ResourceContainerCode::MODULE_SHIP, .ResTid = kWood, .ResOldCount = 1}, false);
  // A currency change is shown as the resource that stands for its container: 20 - 50 = -30 of
  // kCoin.
  push.AddCurrencyInfo({.ContainerTid = kPurse, .OldCount = 50, .Count = 20});
  // A unique resource or a collection item is told by its flag's fall and rise, whatever the flag held before.
  std::vector<std::string> flags;
  std::vector<Subscription> watches;
  for (const auto& [name, flag] : {std::pair{"unique", handler->storageForBool.Get()},
                                   {"collection", handler->collectionItemStateStorage.Get()}}) {
    // Subscribed before the push, because the flag falls and rises within it and only its last
    // value could be read afterwards.
    watches.push_back(Cast<Boolean>(flag->Value())
                          ->OnValueChanged.Subscribe([&flags, name](Ptr<Object>, const bool&, const bool& now) {
                            flags.push_back(Format("{0} {1}", name, now));
                          }));
  }
  BatchResourceChangeInfo::Pushed(push);
  EXPECT_EQ(Shown<Int64>(handler->storageForInt64), kAxe);
  EXPECT_EQ(Shown<Int64>(handler->collectionItemTidStorage), kShell);
  EXPECT_THAT(flags, ElementsAre("unique False", "unique True", "collection False", "collection True"));

  StepSeconds(0.4);
  EXPECT_THAT(Bars(), ElementsAre(Pair(kWood, 5)));
  // The second bar does not start with the first: it is missing at 0.4 seconds and there at 0.6.
  StepSeconds(0.2);
  EXPECT_THAT(Bars(), ElementsAre(Pair(kWood, 5), Pair(kCoin, -30)));
  const Ptr<SceneObject> gold = handler->Owner()->FindChild("gold_bar");
  EXPECT_EQ(gold->GetTransform()->LocalPosition(), (Vec3{0, -40, 0}));
  // Disabling the handler hides the bars' images, but the bars themselves stay.
  handler->SetEnabled(false);
  EXPECT_FALSE(gold->FindComponent<Image>()->Enabled());
  handler->SetEnabled(true);

  StepSeconds(2);
  EXPECT_THAT(Bars(), ElementsAre());
  handler->ShowBar(kCoin, 1, 5);
  StepSeconds(1);
  EXPECT_THAT(Bars(), ElementsAre(Pair(kCoin, 1)));
  EXPECT_TRUE(gold->IsActive()) << "bars are used again";
}

TEST_F(Tooltips, ChangesThatCancelOutOrArePreventedShowNothing) {
  // Two changes of the same resource with the same third number are added up, and 5 - 5 = 0 shows
  // no bar.
  handler->ShowBar(kWood, 5, 1);
  handler->ShowBar(kWood, -5, 1);
  const auto prevent = AddBound<Component>("ResourceToolTipPrevent");
  // Dropped, not put off: the -10 does not appear after the preventing component is disabled.
  handler->ShowBar(kWood, -10, 2);
  prevent->SetEnabled(false);
  // The third numbers differ, so 2 and -2 do not cancel. The bars come in the order of that
  // number, 3 before 4, and not in the order of the calls.
  handler->ShowBar(kWood, 2, 4);
  handler->ShowBar(kWood, -2, 3);
  StepSeconds(1.2);
  EXPECT_THAT(Bars(), ElementsAre(Pair(kWood, -2), Pair(kWood, 2)));
}

}  // namespace
}  // namespace project
