#include "display/play/wanderer.h"
#include "display/common.h"

#include <regex>

#include "display/render/components/sprite_renderer.h"
#include "display/ui/ui_text.h"
#include "display/ui/widgets/button.h"
#include "engine/assets/scenes.h"
#include "engine/frame/application.h"
#include "support/base/temp_folder.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Optional;

/// A grey board over the screen, and on it a button that logs an error.
constexpr char kBoardScene[] = R"({"objects": {"Board": {
  "components": {"Canvas": {}, "CanvasRaycaster": {}, "EventSystem": {}},
  "children": {
    "Grey": {"components": {"RectTransform": {"sizeDelta": [2000, 2000]}, "Image": {"color": [0.5, 0.5, 0.5, 1]}}},
    "Fail": {"components": {"RectTransform": {"anchoredPosition": [40, 0], "sizeDelta": [40, 40]},
                            "Image": {"color": [1, 0, 0, 1]}, "Button": {}}}}}}})";

class Wandering : public DrawingTest {
 protected:
  /// Steps frames of `seconds` until the wanderer quits, for a minute of game time at most, beyond the longest blank
  /// that it bears: the sanitizers' builds give it longer, and a wander of twice that must have time to end its move.
  static void PlayUntilItQuits(double seconds = 0.1) {
    const double most = 60 + 3 * Wanderer::LongestBlank();
    for (int frame = 0; frame < static_cast<int>(most / seconds) && !Application::IsQuitting(); ++frame) {
      StepFrames(1, seconds);
    }
    ASSERT_TRUE(Application::IsQuitting());
  }

  /// Of a wander of the board whose storage is full, in which a write fails at the moves that `isDue` picks.
  struct FailedWrites {
    int count = 0;
    std::optional<std::string> failure;
    std::string summary;
  };
  /// Wander 3 of the board, for 30 moves: `isDue` is told each move as the wander logs it, without its seed, and where
  /// it answers true, the next frame logs a write that fails for a full storage.
  static FailedWrites WanderFailingWrites(const std::function<bool(std::string_view move)>& isDue) {
    const TempContent content;
    content.Write("board.scene", kBoardScene);
    AddPixelCamera();
    const WanderMap map{
        .plain = {"Board"}, .storageFull = "No space left on device", .storageFullTold = "storage is full"};
    Scenes::Load("board");
    std::atomic<bool> due = false;
    const LogListener moves([&](const LogEntry& entry) {
      if (!entry.text.starts_with("wander 3:")) return;
      if (isDue(std::string_view(entry.text).substr(entry.text.find(": ") + 2))) due = true;
    });
    FailedWrites writes;
    const Wanderer wanderer(3, 30, map);
    for (int frame = 0; frame < 600 && !Application::IsQuitting(); ++frame) {
      StepFrames(1, 0.1);
      if (!due.exchange(false)) continue;
      Log::Error("Cannot write preferences.json: No space left on device");
      ++writes.count;
    }
    EXPECT_TRUE(Application::IsQuitting());
    writes.failure = wanderer.Failure();
    writes.summary = wanderer.Summary();
    return writes;
  }
};

// It finds the button among what is shown, clicks it, and fails on the error that it logs, naming its seed and its
// last moves: script lines, the click on the button last.
TEST_F(Wandering, ClicksWhatIsShownAndFailsOnAnErrorWithItsSeedAndLastMoves) {
  const TempContent content;
  content.Write("board.scene", kBoardScene);
  const Ptr<SceneObject> board = Scenes::Load("board")->Roots().front();
  board->FindChild("Fail")->FindComponent<Button>()->OnClick.Add([] { Log::Error("out of coins"); });
  AddPixelCamera();

  const Wanderer wanderer(7, 60, {});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  const std::optional<std::string> failure = wanderer.Failure();
  ASSERT_THAT(failure, Optional(AllOf(HasSubstr("wander 7:"), HasSubstr("an error was logged: out of coins"),
                                      HasSubstr("The last moves of wander 7"))));
  const std::string moves = failure->substr(failure->find("The last moves"));
  EXPECT_THAT(moves, HasSubstr("click at 140 50  # Board/Fail\n"));
  EXPECT_THAT(moves, Not(HasSubstr("# Board/Grey"))) << "an image that takes no pointer is never aimed at";
  const PlayScript again = PlayScript::Parse("again.play", moves.substr(moves.find('\n')));
  EXPECT_LE(
      std::ranges::count_if(again.steps, [](const PlayStep& step) { return step.verb != PlayStep::Verb::WaitSeconds; }),
      static_cast<std::ptrdiff_t>(Wanderer::kMovesTold));
  log.Clear();
}

TEST_F(Wandering, FailsOnAFrameThatTakesLongerThanTwoSecondsAndNotOnOneAsLong) {
  const Wanderer wanderer(1, 60, {});
  StepFrames(5, 0.1);
  StepFrames(1, Wanderer::SlowestFrame());
  StepFrames(5, 0.1);
  EXPECT_FALSE(Application::IsQuitting());
  StepFrames(1, Wanderer::SlowestFrame() + 0.5);
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_THAT(wanderer.Failure(),
              Optional(HasSubstr(Format("a frame took {0:0.00} s, longer than {1} s", Wanderer::SlowestFrame() + 0.5,
                                        Wanderer::SlowestFrame()))));
}

// Black for five seconds is a fault, unless something loads; a screen with more on it is none. A wander that finds
// nothing ends when its time is up.
TEST_F(Wandering, FailsOnAScreenOfOneColourForFiveSecondsWhileNothingLoads) {
  AddPixelCamera(Rgba::Black());
  {
    const Wanderer wanderer(3, 60, {.plain = {"Loading"}});
    // Frames of an eighth of a second keep the looks a whole second apart, to the bit: the failure comes at the look
    // that finds the screen blank for the longest blank itself.
    ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits(0.125));
    EXPECT_THAT(wanderer.Failure(),
                Optional(HasSubstr("the screen has been black (see build/screenshots/wander_3.png), and no screen "
                                   "that may be so is shown")));
    EXPECT_THAT(wanderer.Failure(), Optional(HasSubstr(Format("for {0:0.0} s the screen", Wanderer::LongestBlank()))));
    EXPECT_TRUE(std::filesystem::remove("build/screenshots/wander_3.png"));
  }
  Application::Restart();
  const Ptr<SceneObject> loading = SceneObject::Create("Loading");
  {
    const Wanderer wanderer(3, 2 * Wanderer::LongestBlank(), {.plain = {"Loading"}});
    ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
    EXPECT_EQ(wanderer.Failure(), std::nullopt);
    EXPECT_THAT(wanderer.Summary(), HasSubstr("then the end of its time"));
  }
  Application::Restart();
  loading->SetActive(false);
  const Ptr<SceneObject> half = SceneObject::Create("Half");
  half->GetTransform()->SetPosition({50, 50, 0});
  half->AddComponent<SpriteRenderer>()->sprite = SolidSprite(Rgba32::White(), 100, 100);
  const Wanderer wanderer(3, 2 * Wanderer::LongestBlank(), {.plain = {"Loading"}});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
}

// Words drawn lower than the screens' smallest fail the wander once they have stood so for a while, whatever their
// words; words that are small only for a moment, as they grow with a screen that opens, do not.
TEST_F(Wandering, FailsOnATextThatStaysTooSmallAndNotOnOneSmallForAMoment) {
  const TempContent content;
  content.Write("print.scene", R"({"objects": {"Board": {
    "components": {"Canvas": {}, "CanvasRaycaster": {}, "EventSystem": {}},
    "children": {"Print": {"components": {"RectTransform": {"sizeDelta": [200, 20]},
                                          "UIText": {"text": "fine print", "fontSize": 6, "raycastTarget": false}}}}}}})");
  const Ptr<SceneObject> board = Scenes::Load("print")->Roots().front();
  AddPixelCamera();
  {
    const Wanderer wanderer(5, 60, {});
    ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
    EXPECT_THAT(wanderer.Failure(), Optional(AllOf(HasSubstr("\"fine print\" in Board/Print has stood 6.0 px high"),
                                                   HasSubstr("lower than 9 px, on a screen of"))));
  }
  Application::Restart();
  const Ptr<UIText> print = board->FindChild("Print")->FindComponent<UIText>();
  // A board of one colour may be so.
  const Wanderer wanderer(5, 3 * Wanderer::LongestSmall(), {.plain = {"Board"}});
  StepFrames(static_cast<int>(Wanderer::LongestSmall() / 2 / 0.1), 0.1);
  print->SetFontSize(24);
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
}

// An errand that ends in a quit ends the wander by a quit, though its line carries the errand's name.
TEST_F(Wandering, TellsAnErrandsQuitAsAQuit) {
  // Nothing is drawn: a loading screen stands for what would be.
  SceneObject::Create("Loading");
  const Wanderer wanderer(2, 60, {.plain = {"Loading"}, .errands = {{"leave", {"quit"}}}});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
  EXPECT_THAT(wanderer.Summary(), AllOf(HasSubstr("then a quit"), HasSubstr("quit  # leave: quit\n")));
}

// A drag by a distance at random ends on the screen, a pixel in from its edges, whatever shape the screen has then.
TEST_F(Wandering, DragsEndOnTheScreen) {
  SceneObject::Create("Loading");
  const Wanderer wanderer(8, 200, {.plain = {"Loading"}});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
  int width = 200, height = 100, drags = 0, atEdges = 0;
  for (const std::string& info : log.Infos()) {
    std::smatch line;
    if (std::regex_search(info, line, std::regex(R"(: resize (\d+) (\d+)$)"))) {
      width = std::stoi(line[1]);
      height = std::stoi(line[2]);
    } else if (std::regex_search(info, line, std::regex(R"(: drag at (-?\d+) (-?\d+) by (-?\d+) (-?\d+)$)"))) {
      // Each of the two is rounded to a pixel on its own.
      const int x = std::stoi(line[1]) + std::stoi(line[3]), y = std::stoi(line[2]) + std::stoi(line[4]);
      EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << info << " on " << width << " by " << height;
      ++drags;
      atEdges += x <= 2 || x >= width - 2 || y <= 2 || y >= height - 2;
    }
  }
  EXPECT_GE(drags, 5);
  EXPECT_GE(atEdges, 2) << "some drags go past an edge, and are held at it";
}

/// A button over a grey board, which does nothing.
constexpr char kGoScene[] = R"({"objects": {"Board": {
  "components": {"Canvas": {}, "CanvasRaycaster": {}, "EventSystem": {}},
  "children": {
    "Grey": {"components": {"RectTransform": {"sizeDelta": [2000, 2000]}, "Image": {"color": [0.5, 0.5, 0.5, 1]}}},
    "Go": {"components": {"RectTransform": {"anchoredPosition": [40, 0], "sizeDelta": [40, 40]},
                          "Image": {"color": [0, 1, 0, 1]}, "Button": {}}}}}}})";

// An errand aims at its named objects where they stand, and scales its points from the first screen to this one. It
// is begun only once the first object that it names is shown, and one of no weight is passed over for one of some.
TEST_F(Wandering, AnErrandAimsAtItsObjectsAndIsBegunOnlyWhenItCanBe) {
  const TempContent content;
  content.Write("go.scene", kGoScene);
  Scenes::Load("go");
  AddPixelCamera();

  const Wanderer wanderer(6, 60,
                          {.plain = {"Board"},
                           .errands = {{"never", {"click Go", "quit"}, 0},
                                       {"missing", {"click Missing", "quit"}, 50},
                                       {"press", {"click Go", "click at 640 360", "quit"}, 1}}});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
  EXPECT_THAT(wanderer.Summary(),
              AllOf(HasSubstr("then a quit"), HasSubstr("click at 140 50  # press: click Go\n"),
                    HasSubstr("click at 100 50  # press: click at 640 360\n"), HasSubstr("quit  # press: quit\n"),
                    Not(HasSubstr("# never")), Not(HasSubstr("# missing"))));
}

/// A talk's two answers, each a button with its words, over a grey board.
constexpr char kTalkScene[] = R"({"objects": {"Board": {
  "components": {"Canvas": {}, "CanvasRaycaster": {}, "EventSystem": {}},
  "children": {
    "Grey": {"components": {"RectTransform": {"sizeDelta": [2000, 2000]}, "Image": {"color": [0.5, 0.5, 0.5, 1]}}},
    "Options": {"components": {"RectTransform": {}}, "children": {
      "Yes": {"components": {"RectTransform": {"anchoredPosition": [-40, 0], "sizeDelta": [30, 30]},
                             "Image": {"color": [0, 1, 0, 1]}, "Button": {}},
              "children": {"Words": {"components": {"UIText": {"text": "Gladly.", "raycastTarget": false}}}}},
      "No": {"components": {"RectTransform": {"anchoredPosition": [40, 0], "sizeDelta": [30, 30]},
                            "Image": {"color": [1, 0, 0, 1]}, "Button": {}},
             "children": {"Words": {"components": {"UIText": {"text": "Not now.", "raycastTarget": false}}}}}}}}}}})";

// Of a talk's answers, the one said least is said, and of those a refusal first, so that the "no" is said as often
// as the "yes", and before it: a "yes" may change the talk for good. An errand can end in an answer. Each is counted.
TEST_F(Wandering, SaysEachAnswerOfATalkInTurnARefusalFirst) {
  const TempContent content;
  content.Write("talk.scene", kTalkScene);
  AddPixelCamera();
  int talks = 0;
  for (const uint64_t seed : {5, 6, 7}) {
    SCOPED_TRACE(seed);
    const Ptr<SceneObject> board = Scenes::Load("talk")->Roots().front();
    std::string said;
    board->FindChild("Options")->FindChild("Yes")->FindComponent<Button>()->OnClick.Add([&] { said += "y"; });
    board->FindChild("Options")->FindChild("No")->FindComponent<Button>()->OnClick.Add([&] { said += "n"; });
    {
      const Wanderer wanderer(
          seed, 20,
          {.plain = {"Board"},
           .answers = "Options",
           .refusals = {"Not now."},
           .errands = {
               {"a talk", {"expect Options", std::string(Wanderer::kAnswer), std::string(Wanderer::kAnswer)}}}});
      ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
      EXPECT_EQ(wanderer.Failure(), std::nullopt);
      ASSERT_GE(said.size(), 4u);
      EXPECT_EQ(said.substr(0, 4), "nyny");
      // A click or a tap at random may hit an answer too, and is no answer said.
      std::map<std::string, int> made = wanderer.Made();
      EXPECT_NEAR(made["answer"] - made["refusal"], made["refusal"], 1);
      EXPECT_LE(made["answer"], std::ssize(said));
      talks += made["a talk"];
      EXPECT_THAT(wanderer.Summary(), AllOf(HasSubstr("# the answer to [Gladly. | Not now.]: Not now. ("),
                                            HasSubstr("# the answer to [Gladly. | Not now.]: Gladly. ("),
                                            HasSubstr(Format("\nwander {0} made: ", seed)),
                                            HasSubstr(Format("; refusal {0}", made.at("refusal")))));
    }
    DestroyNow(board);
    Application::Restart();
  }
  EXPECT_GE(talks, 2);
}

// What has been said is kept in a file for the next start, by the talk as well as by the words: a "no" said to
// another talk does not count for this one, and the answer that this talk has heard least comes first.
TEST_F(Wandering, KeepsWhatItHasSaidToEachTalkForTheNextStart) {
  const TempContent content;
  content.Write("talk.scene", kTalkScene);
  const Ptr<SceneObject> board = Scenes::Load("talk")->Roots().front();
  const Ptr<UIText> who = SceneObject::Create("Who", board)->AddComponent<UIText>();
  who->SetText("Keeper");
  who->SetRaycastTarget(false);
  // Who speaks is told by the running text of that name alone: not by a hint beside it, nor by a speaker turned off.
  const Ptr<UIText> hint = SceneObject::Create("Hint", board)->AddComponent<UIText>();
  hint->SetText("Pick one.");
  hint->SetRaycastTarget(false);
  const Ptr<UIText> silent = SceneObject::Create("Who", board)->AddComponent<UIText>();
  silent->SetText("Trader");
  silent->SetEnabled(false);
  AddPixelCamera();
  const TempFolder folder;
  const Path said = folder / "said";
  constexpr std::string_view kKeeper = "Keeper [Gladly. | Not now.]: ";
  WriteFile(said, Format("5\t{0}Gladly.\n9\tTrader [Gladly. | Not now.]: Not now.\n", kKeeper));

  {
    Wanderer wanderer(5, 20, {.answers = "Options", .speaker = "Who"});
    wanderer.RememberAnswersIn(said);
    ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
    EXPECT_EQ(wanderer.Failure(), std::nullopt);
  }
  // The answers in the order said, each with how often it has been said.
  std::vector<std::pair<std::string, int>> answers;
  for (const std::string& info : log.Infos()) {
    std::smatch line;
    if (std::regex_search(info, line, std::regex(R"(# the answer to Keeper \[.*\]: (.*) \((\d+) times\))"))) {
      answers.emplace_back(line[1], std::stoi(line[2]));
    }
  }
  log.Clear();
  ASSERT_GE(answers.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(answers[i].first, "Not now.") << i;
    EXPECT_EQ(answers[i].second, i + 1) << i;
  }
  const std::string kept = ReadFile(said);
  EXPECT_THAT(kept, HasSubstr(Format("\t{0}Not now.\n", kKeeper)));
  EXPECT_THAT(kept, Not(HasSubstr(Format("5\t{0}Gladly.\n", kKeeper)))) << "said again once the two were even";
  EXPECT_THAT(kept, HasSubstr("9\tTrader [Gladly. | Not now.]: Not now.\n"));
}

// On a full disk, a click after which a write fails must change what the screen offers or say that the storage is
// full: a button that does neither leaves the player with no word.
// A move to close clicks an X that closes, and one to the sea map clicks the sea map's button, never the other's.
TEST_F(Wandering, ClosesWithTheCloseButtonAndOpensTheSeaMapWithItsOwn) {
  const TempContent content;
  content.Write("board.scene", kBoardScene);
  AddPixelCamera();
  const Ptr<SceneObject> board = Scenes::Load("board")->Roots().front();
  board->FindChild("Fail")->SetActive(false);
  std::map<std::string, int> clicked;
  for (const auto& [name, x] : {std::pair{"X", -60.f}, {"Chart", 60.f}}) {
    const Ptr<Image> image = AddImage(board, name, {x, 30}, {20, 20});
    image->Owner()->AddComponent<Button>()->OnClick.Add([&clicked, name = std::string(name)] { ++clicked[name]; });
  }
  // Plain buttons, so that a click at random seldom finds either.
  for (int i = 0; i < 20; ++i) AddImage(board, "Plain", {-90 + 9.f * i, -35}, {8, 8})->Owner()->AddComponent<Button>();
  const Wanderer wanderer(3, 50, WanderMap{.close = {"X"}, .seaMap = "Chart"});
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  const std::map<std::string, int>& made = wanderer.Made();
  ASSERT_GT(made.contains("close") ? made.at("close") : 0, 0) << wanderer.Summary();
  ASSERT_GT(made.contains("sea map") ? made.at("sea map") : 0, 0) << wanderer.Summary();
  EXPECT_GE(clicked["X"], made.at("close")) << wanderer.Summary();
  EXPECT_GE(clicked["Chart"], made.at("sea map")) << wanderer.Summary();
  log.Clear();
}

TEST_F(Wandering, FailsOnAButtonThatDoesNothingWhenTheStorageIsFull) {
  const TempContent content;
  content.Write("board.scene", kBoardScene);
  AddPixelCamera();
  const WanderMap map{
      .plain = {"Board"}, .storageFull = "No space left on device", .storageFullTold = "storage is full"};
  enum class Then { Nothing, Told, Gone };
  for (const Then then : {Then::Nothing, Then::Told, Then::Gone}) {
    SCOPED_TRACE(static_cast<int>(then));
    const Ptr<SceneObject> board = Scenes::Load("board")->Roots().front();
    const Ptr<SceneObject> button = board->FindChild("Fail");
    const Ptr<UIText> words = SceneObject::Create("Words", board)->AddComponent<UIText>();
    words->SetRaycastTarget(false);
    button->FindComponent<Button>()->OnClick.Add([=] {
      Log::Error("Cannot write preferences.json: No space left on device");
      if (then == Then::Told) words->SetText("Not saved: the device's storage is full.");
      if (then == Then::Gone) button->SetActive(false);
    });
    {
      const Wanderer wanderer(1, 30, map);
      // Frames of a quarter second come exactly at the whole seconds when the screen is looked at.
      ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits(0.25));
      if (then == Then::Nothing) {
        EXPECT_THAT(wanderer.Failure(),
                    Optional(AllOf(HasSubstr("(\"No space left on device\" was logged)"),
                                   HasSubstr("said nothing that holds \"storage is full\": a button that does nothing"),
                                   HasSubstr("after \"click at 140 50  # Board/Fail\""))))
            << wanderer.Summary();
      } else {
        EXPECT_EQ(wanderer.Failure(), std::nullopt) << "the error itself is no fault";
      }
    }
    DestroyNow(board);
    Application::Restart();
    log.Clear();
  }
}

// A write that fails after a later move, such as one that the game makes by itself during a walk, is not the click's:
// the click before it is no button that does nothing.
TEST_F(Wandering, TakesAFailedWriteForTheLastMovesAlone) {
  // After a click on the button, the next move that is no click and no pause finds a write failing.
  std::atomic<bool> clicked = false;
  const FailedWrites writes = WanderFailingWrites([&](std::string_view move) {
    if (move.starts_with("click")) {
      clicked = Contains(move, "# Board/Fail");
      return false;
    }
    return !move.starts_with("wait seconds") && clicked.exchange(false);
  });
  ASSERT_GT(writes.count, 0) << "no move followed a click on the button: " << writes.summary;
  EXPECT_EQ(writes.failure, std::nullopt);
  log.Clear();
}

// A write that fails while the wanderer looks after a click is still the click's: a pause is no move.
TEST_F(Wandering, TakesAWriteThatFailsInThePauseAfterAClickForTheClicks) {
  std::atomic<bool> clicked = false;
  const FailedWrites writes = WanderFailingWrites([&](std::string_view move) {
    const bool due = move.starts_with("wait seconds") && clicked;
    clicked = move.starts_with("click") && Contains(move, "# Board/Fail");
    return due;
  });
  ASSERT_GT(writes.count, 0) << "no pause followed a click on the button: " << writes.summary;
  EXPECT_THAT(writes.failure, Optional(AllOf(HasSubstr("a button that does nothing"),
                                             HasSubstr("after \"click at 140 50  # Board/Fail\""))))
      << writes.summary;
  log.Clear();
}

// An outage is asked for by a file, and the errand goes on once the file is gone; until then, and afterwards, what
// the game logs while its server is away fails nothing.
TEST_F(Wandering, AsksForAnOutageByAFileAndGoesOnOnceItIsGone) {
  SceneObject::Create("Loading");
  const TempFolder folder;
  const Path file = folder / "outage";
  Wanderer wanderer(4, 600,
                    {.plain = {"Loading"},
                     .outageErrors = {"connection refused"},
                     .errands = {{"an outage", {"wait seconds 0.1", std::string(Wanderer::kOutage), "quit"}}}});
  wanderer.AskForOutagesAt(file);
  for (int frame = 0; frame < 6000 && !FileExists(file); ++frame) StepFrames(1, 0.1);
  ASSERT_TRUE(FileExists(file));
  Log::Error("connection refused");
  StepFrames(20, 0.1);
  EXPECT_FALSE(Application::IsQuitting()) << "the wander goes on only once the outage is over";
  std::filesystem::remove(file);
  const double over = Frame::UnscaledTime();
  ASSERT_NO_FATAL_FAILURE(PlayUntilItQuits());
  EXPECT_LT(Frame::UnscaledTime() - over, 5) << "it goes on as soon as the file is gone, not when the outage would end";
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
  EXPECT_THAT(wanderer.Summary(), AllOf(HasSubstr("# an outage: server outage"), HasSubstr("quit  # an outage")));
  // The errand's waits are no moves: each carries the number of the move before it, and the quit the next one.
  std::map<std::string, std::set<int>> numbers;
  for (const std::string& info : log.Infos()) {
    std::smatch line;
    if (std::regex_match(info, line, std::regex(R"(wander 4:(\d+): .*# an outage: (.*))"))) {
      numbers[line[2]].insert(std::stoi(line[1]));
    }
  }
  ASSERT_EQ(numbers["wait seconds 0.1"].size(), 1u);
  const int first = *numbers["wait seconds 0.1"].begin();
  EXPECT_THAT(numbers["server outage"], ElementsAre(first));
  EXPECT_THAT(numbers["quit"], ElementsAre(first + 1));
  log.Clear();
}

// An errand that asks for an outage, ready on every screen, is not begun again at once: each outage would otherwise
// bring the login, where it is the only errand ready, and the next outage with it.
TEST_F(Wandering, LeavesAWhileBetweenOutages) {
  SceneObject::Create("Loading");
  const TempFolder folder;
  const Path file = folder / "outage";
  Wanderer wanderer(5, 300,
                    {.plain = {"Loading"},
                     .outageErrors = {"connection refused"},
                     .errands = {{"an outage", {"wait seconds 0.1", std::string(Wanderer::kOutage)}, 100}}});
  wanderer.AskForOutagesAt(file);
  std::vector<double> asked;
  for (int frame = 0; frame < 6000 && !Application::IsQuitting(); ++frame) {
    StepFrames(1, 0.1);
    if (FileExists(file)) {
      asked.push_back(Frame::UnscaledTime());
      std::filesystem::remove(file);
    }
  }
  EXPECT_EQ(wanderer.Failure(), std::nullopt);
  ASSERT_GE(asked.size(), 3u) << wanderer.Summary();
  EXPECT_LE(asked.size(), 8u) << "in 300 s, 45 s or more apart";
  for (size_t i = 1; i < asked.size(); ++i) EXPECT_GE(asked[i] - asked[i - 1], 45) << wanderer.Summary();
  log.Clear();
}

}  // namespace
}  // namespace display
