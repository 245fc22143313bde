#include "display/play/script_player.h"
#include "display/common.h"

#include "base/system/content_warning.h"
#include "base/text/text.h"
#include "display/input/input.h"
#include "display/ui/canvas.h"
#include "display/ui/ui_text.h"
#include "display/ui/widgets/button.h"
#include "engine/assets/scenes.h"
#include "engine/frame/application.h"
#include "engine/frame/waiting.h"
#include "support/base/temp_folder.h"
#include "support/display/drawing_test.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::HasSubstr;
using testing::Optional;
using testing::ThrowsMessage;

TEST(PlayScriptText, ReadsQuotesCommentsAndTargets) {
  const PlayScript script = PlayScript::Parse("a.play", R"(# first
      drag text "say \"hi\" #1" in "My Form" to at 3 -4.5  # why

      wait gone "text")");
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(script.steps[0].target.text, "say \"hi\" #1");
  EXPECT_EQ(script.steps[0].target.path, "My Form");
  EXPECT_EQ(script.steps[0].destination.point, (Vec2{3, -4.5f}));
  EXPECT_EQ(script.steps[1].line, 4);
  EXPECT_EQ(script.steps[1].target.kind, PlayTarget::Kind::Object);
  EXPECT_EQ(script.steps[1].target.nth, 0);

  const PlayScript nth = PlayScript::Parse("b.play", "click 2nd text \"4\" in Seeds\nwait 11th Seed\nwait \"2nd\"");
  EXPECT_EQ(nth.steps[0].target.nth, 2);
  EXPECT_EQ(nth.steps[0].target.text, "4");
  EXPECT_EQ(nth.steps[1].target.nth, 11);
  EXPECT_EQ(nth.steps[2].target.path, "2nd");
  EXPECT_EQ(nth.steps[2].target.nth, 0);
  EXPECT_FALSE(nth.steps[0].now);

  // A text may have to stand so high on the screen; a number that no "px" follows is the step's own.
  const PlayScript sized = PlayScript::Parse("h.play", "expect text Map in Hud 12.5 px high\nwheel text Map -2");
  EXPECT_EQ(sized.steps[0].target.path, "Hud");
  EXPECT_EQ(sized.steps[0].target.minLetterHeight, 12.5f);
  EXPECT_EQ(sized.steps[1].target.minLetterHeight, 0);
  EXPECT_EQ(sized.steps[1].number, -2);

  // Within a row that shows a text, or within the n-th of some objects.
  const PlayScript rows =
      PlayScript::Parse("h.play", "click Cook in row \"Tomato soup\"\nwait text Pie in 2nd Row\nwait Cook in \"row\"");
  EXPECT_EQ(rows.steps[0].target.path, "Cook");
  EXPECT_EQ(rows.steps[0].target.row, "Tomato soup");
  EXPECT_EQ(rows.steps[1].target.within, "Row");
  EXPECT_EQ(rows.steps[1].target.withinNth, 2);
  EXPECT_EQ(rows.steps[1].target.path, "");
  EXPECT_EQ(rows.steps[2].target.within, "row");
  EXPECT_EQ(rows.steps[2].target.row, "");

  // A click that does not let the game settle first, as the second of a double click.
  const PlayScript quick = PlayScript::Parse("g.play", "click at 10 20 now\nclick now");
  EXPECT_TRUE(quick.steps[0].now);
  EXPECT_EQ(quick.steps[0].target.point, (Vec2{10, 20}));
  EXPECT_EQ(quick.steps[1].target.path, "now");
  EXPECT_FALSE(quick.steps[1].now);

  // A declaration for the whole script, wherever it stands; no step.
  const PlayScript later = PlayScript::Parse("c.play", "click Play\nclock-offset 1h30m  # a night\nquit");
  EXPECT_EQ(later.clockOffset, 5'400'000);
  EXPECT_EQ(later.steps.size(), 2u);
  EXPECT_EQ(PlayScript::Parse("d.play", "quit").clockOffset, std::nullopt);

  // What a script that goes on from another declares, for whoever starts the game.
  const PlayScript friendly =
      PlayScript::Parse("e.play", "after farm_again.play\ndevice friend\nrestart-server\nlocale zh_CN.UTF-8\nquit");
  EXPECT_EQ(friendly.after, "farm_again.play");
  EXPECT_EQ(friendly.device, "friend");
  EXPECT_TRUE(friendly.restartsServer);
  EXPECT_EQ(friendly.locale, "zh_CN.UTF-8");
  EXPECT_EQ(friendly.steps.size(), 1u);
  const PlayScript plain = PlayScript::Parse("f.play", "quit");
  EXPECT_EQ(plain.after + plain.device + plain.locale, "");
  EXPECT_FALSE(plain.restartsServer);
}

TEST(PlayScriptText, NamesTheLineThatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"clik Buy", "there is no step \"clik\""},
      {"click", "the object is missing"},
      {"click Buy soon", "\"soon\" is one word too many"},
      {"click Buy now now", "\"now\" is one word too many"},
      {"type \"open", "a quote is not closed"},
      {"type \"open\\\"", "a quote is not closed"},
      {"type \"open\\", "a quote is not closed"},
      {"wait seconds NaN", "the time must be a number"},
      {"drag Seed Field", "\"to\" or \"by\" is missing"},
      {"key hyper", "there is no key \"hyper\""},
      {"click 2th Buy", "\"Buy\" is one word too many"},
      {"clock-offset 8 h", "\"h\" is one word too many"},
      {"clock-offset soon", "\"soon\" is not a time"},
      {"after", "the script is missing"},
      {"device ../a", "\"../a\" is no name for a data folder"},
      {"restart-server now", "\"now\" is one word too many"},
      {"expect text Map 12 px tall", "\"px\" is to be followed by \"high\""},
      {"expect Buy clear Fail", "\"clear\" is to be followed by \"of\""},
      {"wait gone Buy clear of Fail", "what is gone lies clear of everything"},
      {"expect Buy drawn Fail", "\"drawn\" is to be followed by \"over\""},
      {"wait gone Buy drawn over Fail", "what is gone is drawn over nothing"},
      {"expect Buy covers", "\"covers\" is to be followed by \"the screen\""},
      {"wait gone Buy covers the screen", "what is gone covers nothing"},
      {"expect every Buy", "\"every\" is to be followed by \"text\""},
      {"wait every text in Shop", "\"every text\" is to be followed by how high"},
  };
  for (const auto& [line, problem] : cases) {
    EXPECT_THAT([&] { PlayScript::Parse("a.play", Format("quit\n{0}", line)); },
                ThrowsMessage<Error>(HasSubstr(Format("a.play:2: {0}", problem))));
  }
  EXPECT_THAT([] { PlayScript::Parse("a.play", "clock-offset 8h\nclock-offset 8h"); },
              ThrowsMessage<Error>(HasSubstr("a.play:2: the clock offset is declared twice")));
  EXPECT_THAT([] { PlayScript::Parse("a.play", "after b.play\nafter c.play"); },
              ThrowsMessage<Error>(HasSubstr("a.play:2: the script to go on from is declared twice")));
}

struct PlayCase {
  const char* name;
  const char* script;
  /// Null for a script that succeeds.
  const char* failure;
  /// What a script that succeeds says of itself.
  const char* summary = nullptr;
};

/// "Buy" opens a dialog that covers everything; the sticker takes no click. "Fail" logs an error, and so does each
/// "Coin", naming itself. Out in the world, the sign in the middle of the view draws nothing, and the wreck lies beyond
/// it; the flag and then the sail share an order, above the hull's. The cloth lies under everything, larger than the
/// screen; the pane is as large as the screen; of the two backdrops, only the second covers it. The notice holds a text
/// of 40 bytes and one of 41. Of the tiny texts, none is seen: one is transparent, one beyond the screen, one culled,
/// one switched off, one blank, one on the hidden dialog, and the plaque out in the world, on a layer that the camera
/// leaves out.
constexpr char kShopScene[] = R"({"objects": {"Shop": {
  "components": {"Canvas": {}, "CanvasRaycaster": {}, "EventSystem": {}},
  "children": {
    "Buy": {"components": {"RectTransform": {}, "Image": {}, "Button": {}},
            "children": {"Label": {"components": {"UIText": {"text": "<b>Buy</b> it", "fontSize": 20, "raycastTarget": false}}}}},
    "Fail": {"components": {"RectTransform": {"anchoredPosition": [200, 0]}, "Image": {}, "Button": {}}},
    "Coin#first": {"components": {"RectTransform": {"anchoredPosition": [-200, 0]}, "Image": {}, "Button": {}}},
    "Coin#second": {"components": {"RectTransform": {"anchoredPosition": [-400, 0]}, "Image": {}, "Button": {}}},
    "Dishes": {"components": {"RectTransform": {}}, "children": {
      "Row#jam": {"components": {"RectTransform": {"anchoredPosition": [0, 200]}}, "children": {
        "Name": {"components": {"RectTransform": {"anchoredPosition": [-100, 0]}, "UIText": {"text": "Jam"}}},
        "Cook": {"components": {"RectTransform": {"anchoredPosition": [100, 0]}, "Image": {}, "Button": {}}}}},
      "Row#soup": {"components": {"RectTransform": {"anchoredPosition": [0, -200]}}, "children": {
        "Name": {"components": {"RectTransform": {"anchoredPosition": [-100, 0]}, "UIText": {"text": "Tomato soup"}}},
        "Cook": {"components": {"RectTransform": {"anchoredPosition": [100, 0]}, "Image": {}, "Button": {}}}}}}},
    "Sticker": {"components": {"RectTransform": {"anchoredPosition": [400, 300]}, "Image": {}}},
    "Cloth": {"components": {"RectTransform": {"sizeDelta": [5000, 5000]}}},
    "Backdrop#small": {"components": {"RectTransform": {"sizeDelta": [100, 100]}}},
    "Backdrop#whole": {"components": {"RectTransform": {"sizeDelta": [5000, 5000]}}},
    "Faded": {"components": {"RectTransform": {}, "UIText": {"text": "faded", "fontSize": 5, "color": "#ffffff00", "raycastTarget": false}}},
    "Far": {"components": {"RectTransform": {"anchoredPosition": [3000, 0]}, "UIText": {"text": "far", "fontSize": 5, "raycastTarget": false}}},
    "Culled": {"components": {"RectTransform": {"anchoredPosition": [0, -300]}, "UIText": {"text": "culled", "fontSize": 5, "raycastTarget": false}}},
    "Off": {"components": {"RectTransform": {}, "UIText": {"enabled": false, "text": "off", "fontSize": 5, "raycastTarget": false}}},
    "Blank": {"components": {"RectTransform": {}, "UIText": {"text": " \n ", "fontSize": 5, "raycastTarget": false}}},
    "Pane": {"components": {"RectTransform": {"sizeDelta": [1280, 720]}}},
    "Notice": {"components": {"RectTransform": {"anchoredPosition": [0, 250]}}, "children": {
      "Whole": {"components": {"UIText": {"text": "Fresh bread each morning at the bakehous", "fontSize": 30, "raycastTarget": false}}},
      "Cut": {"components": {"UIText": {"text": "Fresh bread each morning at the bakehous!", "fontSize": 31, "raycastTarget": false}}}}},
    "Dialog": {"components": {"RectTransform": {"sizeDelta": [2000, 2000]}, "Canvas": {"enabled": false},
                              "CanvasRaycaster": {}, "Image": {}},
               "children": {"Note": {"components": {"UIText": {"text": "Sold out", "fontSize": 5, "raycastTarget": false}}}}}}},
  "Eye": {"tag": "MainCamera", "components": {"Camera": {"orthographicSize": 3.6, "cullingMask": -3}}},
  "Plaque": {"layer": "TransparentFX", "position": [0, -2, 0], "components": {"WorldText": {"text": "plaque", "fontSize": 0.1}}},
  "Sign": {"components": {"SpriteRenderer": {"enabled": false}}},
  "Flag": {"components": {"SpriteRenderer": {"sortingOrder": 5}}},
  "Sail": {"components": {"SpriteRenderer": {"sortingOrder": 5}}},
  "Hull": {"components": {"SpriteRenderer": {"sortingOrder": 4}}},
  "Wreck": {"position": [40, 0], "components": {"SpriteRenderer": {}}}}})";

class PlayingScripts : public EngineTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayingScripts, EndsAsItShould) {
  const TempContent content;
  content.Write("shop.scene", kShopScene);
  const Ptr<SceneObject> shop = Scenes::Load("shop")->Roots().front();
  const Weak<Canvas> dialog = shop->FindChild("Dialog")->FindComponent<Canvas>();
  shop->FindChild("Culled")->FindComponent<UIText>()->SetCulled(true);
  // The dialog waits for a delivery from then on, and polls for it; the restock stands throughout.
  [[maybe_unused]] static const bool kPollingRecurs = (Waiting::MarkRecurring("Shop.Polling"), true);
  std::optional<WaitMark> delivery, polling;
  shop->FindChild("Buy")->FindComponent<Button>()->OnClick.Add([=, &delivery, &polling] {
    dialog->SetEnabled(true);
    delivery.emplace("Shop.Delivery");
    polling.emplace("Shop.Polling");
  });
  shop->FindChild("Fail")->FindComponent<Button>()->OnClick.Add([] { Log::Error("out of coins"); });
  for (const auto& [child, coin] : {std::pair{2, "first"}, std::pair{3, "second"}}) {
    shop->Child(child)->FindComponent<Button>()->OnClick.Add([coin] { Log::Error("the {0} coin", coin); });
  }
  for (const auto& [row, dish] : {std::pair{0, "jam"}, std::pair{1, "soup"}}) {
    shop->FindChild("Dishes")->Child(row)->FindChild("Cook")->FindComponent<Button>()->OnClick.Add(
        [dish] { Log::Error("cooking the {0}", dish); });
  }
  const WaitMark mark("Shop.Restock");

  const ScriptPlayer player(PlayScript::Parse("shop.play", GetParam().script));
  EXPECT_THAT(player.Failure(), Optional(HasSubstr("the program ended before the script")));
  ASSERT_TRUE(StepUntil(Application::IsQuitting));

  if (!GetParam().failure) {
    EXPECT_EQ(player.Failure(), std::nullopt);
    EXPECT_EQ(player.Summary(), GetParam().summary);
    Log::Error("at shutdown");
    EXPECT_THAT(player.Failure(), Optional(HasSubstr("at shutdown")));
    return;
  }
  EXPECT_EQ(Application::ExitCode(), 1);
  EXPECT_THAT(player.Failure(), Optional(HasSubstr(GetParam().failure)));
  // A failure lists only what the game began to wait for since the last step that acted: after a step has acted, the
  // restock, which stood before, is no more.
  if (Contains(GetParam().failure, "since line")) {
    EXPECT_THAT(player.Failure(), Optional(testing::Not(HasSubstr("Shop.Restock"))));
  }
  // Nor is work that is queued again as soon as it is done.
  EXPECT_THAT(player.Failure(), Optional(testing::Not(HasSubstr("Shop.Polling"))));
}

constexpr PlayCase kPlayCases[] = {
    {"Clicks", "expect gone Dialog\nclick text \"Buy it\" in Shop\nexpect Shop/Dialog\nquit\nexpect Nothing", nullptr,
     "shop.play: 3 steps played, 0 screenshots"},
    {"ExpectedError", "click Fail\nwait frames 2\nexpect error coins", nullptr,
     "shop.play: 3 steps played, 0 screenshots"},
    {"TheSecondOfTwo", "click 2nd Coin\nexpect error \"the second coin\"\nwait 2nd Shop/Coin", nullptr,
     "shop.play: 3 steps played, 0 screenshots"},
    {"NoThirdOfTwo", "timeout 0.1\nclick 3rd Coin",
     "shop.play:2: click 3rd Coin: after 0.1 seconds only 2 of its kind"},
    {"UnexpectedError", "click Fail\nwait seconds 1", "shop.play:1: click Fail: an error was logged: out of coins"},
    {"ErrorThatNeverComes", "timeout 0.1\nexpect error coins", "shop.play:2: expect error coins: after 0.1 seconds no"},
    {"Covered", "timeout 0.1\nclick Buy\nclick Fail",
     "Shop/Dialog takes the pointer in place of Shop/Fail\nStill waiting, since line 2 (click Buy):\n  Shop.Delivery"},
    {"WaitsSinceTheLastAct", "timeout 0.1\nclick Buy\nwait seconds 0.1\nwait gone Dialog",
     "wait gone Dialog: after 0.1 seconds it is still shown\nStill waiting, since line 2 (click Buy):\n  "
     "Shop.Delivery"},
    // A press and release on what takes no click is said beside the failure that it leads to.
    {"ClickTakenByNothing", "timeout 0.1\nclick Sticker\nwait frames 1\nwait gone Sticker",
     "wait gone Sticker: after 0.1 seconds it is still shown\nThe click of line 2 reached nothing that takes a "
     "click.\nNothing that the game began since line 2 (click Sticker)"},
    {"WrongAncestor", "expect text Buy in Fail", "shop.play:1: expect text Buy in Fail: it is not shown"},
    // Without an ordinal, an object may be within any one of those that fit the path.
    {"WithinAny", "expect Label in Buy\nexpect gone Label in Fail\nexpect Cook in Row", nullptr,
     "shop.play: 3 steps played, 0 screenshots"},
    {"Apart", "expect Buy clear of Fail\nwait Shop/Fail clear of 1st Coin", nullptr,
     "shop.play: 2 steps played, 0 screenshots"},
    {"Overlapping", "expect text Buy clear of Buy",
     "expect text Buy clear of Buy: Shop/Buy/Label and Shop/Buy overlap on the screen, by 100 by 100 pixels"},
    {"NothingToBeClearOf", "expect Buy clear of Till",
     "expect Buy clear of Till: what it must lie clear of: it is not"},
    {"HighEnough", "expect text \"Buy it\" 20 px high", nullptr, "shop.play: 1 steps played, 0 screenshots"},
    {"TooSmall", "expect text Buy in Shop 21 px high",
     "expect text Buy in Shop 21 px high: it is shown, but its letters stand 20.0 px high at most, not 21"},
    // A text that is nowhere is not said to be too small.
    {"TooSmallAndNowhere", "expect text Anchor 21 px high", "expect text Anchor 21 px high: it is not shown"},
    // Every text seen is measured, not only one that holds given words; the smallest is named first.
    {"EveryTextHighEnough", "expect every text 20 px high\nwait every text in Dishes 24 px high", nullptr,
     "shop.play: 2 steps played, 0 screenshots"},
    {"SomeTextTooSmall", "expect every text 24 px high",
     "expect every text 24 px high: 1 texts stand lower than 24 px: \"Buy it\" in Shop/Buy/Label, 20.0 px"},
    // A text of more than 40 bytes is named by its first 40.
    {"LongTextsCut", "expect every text in Notice 40 px high",
     "2 texts stand lower than 40 px: \"Fresh bread each morning at the bakehous\" in Shop/Notice/Whole, 30.0 px; "
     "\"Fresh bread each morning at the bakehous...\" in Shop/Notice/Cut, 31.0 px"},
    {"EveryTextWithin", "timeout 0.1\nwait every text in Buy 21 px high", "after 0.1 seconds 1 texts stand lower"},
    {"SeenInPlace", "expect over Buy\nexpect gone over Sign\nexpect gone over Wreck", nullptr,
     "shop.play: 3 steps played, 0 screenshots"},
    {"NotDrawn", "timeout 0.1\nwait over Sign",
     "wait over Sign: after 0.1 seconds Sign is on the screen, but its renderer"},
    // Of one order, the one listed later is drawn later.
    {"DrawnOver", "expect Sail drawn over Flag\nexpect Flag drawn over Hull", nullptr,
     "shop.play: 2 steps played, 0 screenshots"},
    {"DrawnUnder", "expect Flag drawn over Sail",
     "expect Flag drawn over Sail: Flag (layer 0, order 5) is drawn under Sail (layer 0, order 5)"},
    // Nothing is drawn over itself.
    {"NotOverItself", "expect Flag drawn over Flag",
     "expect Flag drawn over Flag: Flag (layer 0, order 5) is drawn under Flag (layer 0, order 5)"},
    {"Covering", "expect Cloth covers the screen", nullptr, "shop.play: 1 steps played, 0 screenshots"},
    {"CoveringEdgeToEdge", "expect Pane covers the screen", nullptr, "shop.play: 1 steps played, 0 screenshots"},
    // Without an ordinal, any one of its kind may cover it.
    {"CoveringByAnyOne", "expect Backdrop covers the screen", nullptr, "shop.play: 1 steps played, 0 screenshots"},
    {"NotCovering", "expect Buy covers the screen", "expect Buy covers the screen: Shop/Buy covers ("},
    {"NotCoveringTheSecond", "expect 2nd Coin covers the screen",
     "expect 2nd Coin covers the screen: Shop/Coin covers (190, 310) to (290, 410)"},
    {"NothingToBeDrawnOver", "expect Flag drawn over Buy", "both must be objects of the world with renderers"},
    {"Beyond", "expect over Wreck", "expect over Wreck: Wreck is not on the screen: its middle is at ("},
    // What the canvas places off the screen is placed by no camera, so none is named.
    {"BeyondTheCanvas", "expect over Far",
     "expect over Far: Shop/Far is not on the screen: its middle is at (3640, 360) of 1280 by 720\n"},
    {"TheRowThatSaysSo",
     "click Cook in row \"Tomato soup\"\nexpect error \"the soup\"\nexpect text Jam in 1st Row\n"
     "expect gone text Jam in 2nd Row\nexpect text \"Tomato soup\" in 2nd Row",
     nullptr, "shop.play: 5 steps played, 0 screenshots"},
    // Each row holds a Cook, so only the row that shows the text chooses one.
    {"NoRowSaysSo", "timeout 0.1\nclick Cook in row Pie", "shop.play:2: click Cook in row Pie: after 0.1 seconds"},
    // The shop shows "Buy it", and holds both.
    {"TheShopIsNoRow", "expect Cook in row Buy", "shop.play:1: expect Cook in row Buy: it is not shown"},
    {"NeverGone", "timeout 0.1\nwait gone Label",
     "it is still shown\nStill waiting, since the script began:\n  Shop.Restock"},
};

INSTANTIATE_TEST_SUITE_P(Shop, PlayingScripts, testing::ValuesIn(kPlayCases),
                         [](const auto& info) { return info.param.name; });

TEST(LogLines, FailAScriptWhenTheyHoldAnErrorOrAContentWarning) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"12:00:00.000 error   The role cannot be made", "The role cannot be made"},
      {"12:00:00.000 critical Out of memory", "Out of memory"},
      {"12:00:00.000 warning content: Flow [1802] of entity [9]: CUResourcePackageParse lacks static value [1]",
       "content: Flow [1802] of entity [9]: CUResourcePackageParse lacks static value [1]"},
      {"12:00:00.000 warning island-server closes a connection: reset", std::nullopt},
      {"12:00:00.000 info    Listening on 127.0.0.1:4000", std::nullopt},
      {"12:00:00.000 info    error in a text that is no level", std::nullopt},
      {"  at the second line of an exception", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, fault] : cases) EXPECT_EQ(FaultInLogLine(line), fault) << line;
}

struct ServerCase {
  const char* name;
  const char* script;
  /// What the server adds to its log while the script plays.
  const char* logged;
  /// Null for a script that succeeds.
  const char* failure;
};

/// A script beside a server whose log it reads, from where the log stood when the script began.
class PlayingBesideAServer : public EngineTest, public testing::WithParamInterface<ServerCase> {};

TEST_P(PlayingBesideAServer, FailsOnWhatTheServerLogsAsAnErrorOrAContentWarning) {
  const TempFolder folder;
  const Path log = folder.Write("server.log", "12:00:00.000 error   before the script\n");
  ScriptPlayer player(PlayScript::Parse("a.play", GetParam().script));
  player.ReadServerLog(log);
  std::ofstream(log, std::ios::app) << GetParam().logged;
  ASSERT_TRUE(StepUntil(Application::IsQuitting));
  if (!GetParam().failure) {
    EXPECT_EQ(player.Failure(), std::nullopt);
  } else {
    EXPECT_THAT(player.Failure(), Optional(HasSubstr(GetParam().failure)));
  }
}

constexpr ServerCase kServerCases[] = {
    {"AWarning", "wait frames 3", "12:00:00.000 warning island-server closes a connection: reset\n", nullptr},
    {"AnError", "wait frames 3", "12:00:00.000 error   初始化执行流程失败！[1901]\n",
     "a.play: before the first step: an error was logged: the server: 初始化执行流程失败！[1901]"},
    {"AContentWarning", "wait frames 3",
     "12:00:00.000 warning content: Flow [3] of entity [1]: CUA lacks static value [1]\n",
     "a.play: before the first step: a content warning was logged: the server: content: Flow [3]"},
    {"AnErrorExpected", "wait frames 3\nexpect error \"[1901]\"", "12:00:00.000 error   初始化执行流程失败！[1901]\n",
     nullptr},
    // A line that the server has not finished writing waits for its end.
    {"HalfALine", "wait frames 3", "12:00:00.000 err", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Log, PlayingBesideAServer, testing::ValuesIn(kServerCases),
                         [](const auto& info) { return info.param.name; });

class PlayingWithContent : public EngineTest {};

TEST_F(PlayingWithContent, AContentWarningOfTheGameFailsTheScript) {
  const ScriptPlayer player(PlayScript::Parse("b.play", "wait frames 3"));
  LogContentWarning("Flow [{0}] of entity [{1}]: CUA lacks static value [1]", 3, 1);
  Log::Warning("There will be no sound");
  ASSERT_TRUE(StepUntil(Application::IsQuitting));
  EXPECT_THAT(player.Failure(), Optional(HasSubstr("a content warning was logged: content: Flow [3] of entity [1]")));
}

class TakingScreenshots : public DrawingTest {};

// A screenshot is saved where the script says, and the summary names it.
TEST_F(TakingScreenshots, EachIsSavedAndTold) {
  AddPixelCamera(Rgba::Black());
  const TempFolder folder;
  const std::string file = (folder / "first.png").string();
  const ScriptPlayer player(PlayScript::Parse("s.play", "screenshot " + file + "\nquit"));
  for (int frame = 0; frame < 100 && !Application::IsQuitting(); ++frame) StepFrames(1, 0.1);
  ASSERT_TRUE(Application::IsQuitting());
  EXPECT_EQ(player.Failure(), std::nullopt);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(player.Summary(), "s.play: 1 steps played, 1 screenshots: " + file);
}

class HoldingKeys : public EngineTest {};

// The game moves on by at most a third of a second a frame, however long the frame took: a hold that ended by the
// clock stopped a walk short in slow frames.
TEST_F(HoldingKeys, AHoldLastsAsLongAsTheGameMovesOnInSlowFrames) {
  const ScriptPlayer player(PlayScript::Parse("walk.play", "key d 1"));
  double held = 0;
  for (int frame = 0; frame < 40 && !Application::IsQuitting(); ++frame) {
    StepFrames(1, /*seconds=*/1.0);
    if (Input::IsKeyHeld(static_cast<Key>('d'))) held += Frame::kMaxDelta;
  }
  EXPECT_EQ(player.Failure(), std::nullopt);
  EXPECT_GE(held, 1 - 1e-6);
  EXPECT_LE(held, 1 + 2 * Frame::kMaxDelta);
}

}  // namespace
}  // namespace display
