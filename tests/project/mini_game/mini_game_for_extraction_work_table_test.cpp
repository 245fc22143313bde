/*
 * Runs the note lane of the extraction mini game frame by frame and checks how presses are judged,
 * how points become products and how notes, views and beat maps follow one another. A test loads a
 * configuration, scrolls the lane to a chosen position and calls Hit; the fixture's callbacks
 * write what the game reports into one list, so the order of different events can be compared. The
 * lane position carries over from one Scroll to the next, so each position is the sum of the moves
 * since loading. Further tests attach the hit effect, the button and the scrolling background to
 * the same game.
 */
#include "project/mini_game/mini_game_for_extraction_work_table.h"
#include "project/common.h"

#include "base/system/random.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "rules/table/workshop.schema.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

using testing::ElementsAre;
using HitState = MiniGameForExtractionWorkTable::HitState;

/// Two notes, at 100 and 200 of a lane 340 long; each is a miss zone of 10, a perfect zone of 20 and a miss zone of 10.
constexpr std::string_view kConfig = R"({"speed": 20, "notePoint": 3, "productPoint": 5, "beatMapPool": [
  {"endLength": 100, "noteList": [{"position": 200, "wLeft": 10, "wMiddle": 20, "wRight": 10},
                                  {"position": 100, "wLeft": 10, "wMiddle": 20, "wRight": 10}]}]})";

// Builds a view 300 wide with its content, hit marker and note template, and a game that uses them
// but has no configuration yet. Each test loads its own, so the state before loading can be tested
// too.
class ExtractionMiniGameTest : public display::UITest {
 protected:
  void SetUp() override {
    const Ptr<RectTransform> view = display::AddRect(canvas, "ViewPort", {}, {300, 100});
    const Ptr<RectTransform> content = display::AddRect(view, "Content", {}, {300, 100});
    const Ptr<RectTransform> hit = display::AddRect(view, "Hit", {}, {10, 100});
    const Ptr<RectTransform> note = display::AddRect(canvas, "Note", {}, {40, 80});
    note->Owner()->AddComponent<Note>()->successArea = display::AddRect(note, "Success", {}, {20, 80});
    // Only a template to copy from, so it must not show up as a note itself.
    note->Owner()->SetActive(false);
    game = SceneObject::Create("Game")->AddComponent<MiniGameForExtractionWorkTable>();
    game->viewPort = view;
    game->content = content;
    game->hitObj = hit;
    game->noteTemplate = note->Owner();
    // Both events write to the same list, so a test sees in which order they were raised.
    m_Subscriptions.push_back(game->OnHit.Subscribe([this](HitState state) {
      heard.push_back(state == HitState::Miss ? "miss" : state == HitState::Perfect ? "perfect" : "manufacture");
    }));
    m_Subscriptions.push_back(game->OnMachining().Subscribe(
        [this](int64_t code) { heard.push_back(code == WorkTableMachiningResultCode::NORMAL ? "normal" : "?"); }));
  }

  /// Moves the lane on by this many lane units (a quarter of a second is 5 of them).
  void Scroll(int units) { engine::StepFrames(units / 5, 0.25); }
  // Hands over the list and leaves it empty, so each check covers only what was raised since the
  // previous one.
  std::vector<std::string> Heard() { return std::exchange(heard, {}); }

  Ptr<MiniGameForExtractionWorkTable> game;
  std::vector<std::string> heard;

 private:
  // Declared last and therefore destroyed first, before the list that the callbacks write to.
  std::vector<Subscription> m_Subscriptions;
};

TEST_F(ExtractionMiniGameTest, PressesAreJudgedByZoneAndPointsMakeProducts) {
  game->LoadJson(std::string(kConfig));
  // Two frames of 5 units. The second note ends at 240, within the 300 wide view.
  Scroll(10);
  ASSERT_EQ(game->RunningNotes().size(), 2u) << "both notes are in view";
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss"));
  EXPECT_EQ(game->RunningNotes().size(), 2u) << "a press before the note leaves it in play";

  Scroll(100);  // at 110, where the perfect zone starts
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("perfect"));
  // One perfect press gives 3 points, short of the 5 a product costs.
  EXPECT_EQ(game->currentPoint(), 3);
  Scroll(100);  // at 210
  game->Hit();
  // The second press brings 3 + 3 = 6 points; the product takes 5 and leaves 1. The press is then
  // reported as manufacture in place of perfect.
  EXPECT_THAT(Heard(), ElementsAre("manufacture", "normal"));
  EXPECT_EQ(game->currentPoint(), 1);

  // A map runs from 0 to the end of its last note plus endLength, 240 + 100 = 340. The repeated
  // first note thus starts at 440, its perfect zone at 450 and its right miss zone at 470, which
  // ends at 480.
  Scroll(260);  // at 470: the right miss zone of the repeated map's first note
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss"));
  EXPECT_EQ(game->currentPoint(), 1);
  // The press before used up the note at 440, and the one after it starts only at 540.
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss")) << "the next note has not come";
}

TEST_F(ExtractionMiniGameTest, APressInANotesLeadingMissZoneSpendsTheNoteForNothing) {
  game->LoadJson(std::string(kConfig));
  Scroll(105);  // inside the first note's left miss zone, [100, 110)
  // Taken just before the press, since more notes may have come into view while scrolling.
  const size_t running = game->RunningNotes().size();
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss"));
  EXPECT_EQ(game->RunningNotes().size(), running - 1) << "the note is used up";
  EXPECT_EQ(game->currentPoint(), 0);
  // Shows that a spent note cannot be pressed twice: with the note still in play, this press would
  // be perfect and give 3 points.
  Scroll(5);  // at 110, the same note's perfect zone would have started here
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss")) << "the next note is still ahead";
  EXPECT_EQ(game->currentPoint(), 0);
}

// A note that the hit point has passed stays in play until the frame removes it: a press then misses it and goes on to
// judge the next note.
TEST_F(ExtractionMiniGameTest, APressPastANoteStillInPlayMissesItAndJudgesTheNext) {
  game->LoadJson(std::string(kConfig));
  Scroll(140);  // the first note ends here
  const std::vector<NoteInfo> running = game->RunningNotes();
  ASSERT_GE(running.size(), 2u);
  // The double miss depends on the passed note still being first in the list, so that is made sure
  // of before the press.
  ASSERT_EQ(running[0].position, 100);
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss", "miss")) << "the passed note, then the next one still ahead";
  EXPECT_EQ(game->RunningNotes().size(), running.size()) << "none is used up";
}

TEST_F(ExtractionMiniGameTest, PointsThatReachTheProductsExactlyMakeOne) {
  std::string config(kConfig);
  // The 14 replaced characters are the whole text of the notePoint entry. With 5 points a note,
  // one press meets the price of 5 exactly and leaves 0, so the comparison must include equality.
  config.replace(config.find(R"("notePoint": 3)"), 14, R"("notePoint": 5)");
  game->LoadJson(config);
  Scroll(110);
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("manufacture", "normal"));
  EXPECT_EQ(game->currentPoint(), 0);
}

TEST_F(ExtractionMiniGameTest, PointsAreToldAfterTheJudgementAndBeforeTheProduct) {
  // Writes into the same list as the fixture's callbacks, which places the points among the other
  // events. The value is read inside the callback, so it also shows that the points have changed
  // by the time they are told.
  const Subscription points = game->OnCurrentPointChanged.Subscribe(
      [this] { heard.push_back("points " + std::to_string(game->currentPoint())); });
  game->LoadJson(std::string(kConfig));
  EXPECT_THAT(Heard(), ElementsAre("points 0")) << "loading resets the points";
  Scroll(10);
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("miss")) << "a miss leaves the points alone";
  Scroll(100);
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("perfect", "points 3"));
  Scroll(100);
  game->Hit();
  EXPECT_THAT(Heard(), ElementsAre("manufacture", "points 1", "normal"));
  game->ResetState();
  EXPECT_THAT(Heard(), ElementsAre("points 0"));
}

TEST_F(ExtractionMiniGameTest, TheHitEffectTriggersOnAPerfectPressAndOnAProductButNotOnAMiss) {
  const engine::TempContent content;
  // The only state has no transitions, so nothing in this controller responds to the triggers and
  // the test can read them back with GetBool.
  content.Write("hit.controller", R"({"parameters": {"提炼成功": "Trigger", "完美": "Trigger"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  const Ptr<Animator> animator = SceneObject::Create("HitEffect")->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("hit"));
  animator->Owner()->AddComponent<HitObjController>([&](HitObjController& each) {
    each.miniGame = game;
    each.animator = animator;
  });
  game->LoadJson(std::string(kConfig));
  Scroll(10);
  game->Hit();
  EXPECT_FALSE(animator->GetBool("完美") || animator->GetBool("提炼成功")) << "a miss";
  // At 110 the press is perfect but brings only 3 of the 5 points, so the product's trigger must
  // stay unset.
  Scroll(100);
  game->Hit();
  EXPECT_TRUE(animator->GetBool("完美"));
  EXPECT_FALSE(animator->GetBool("提炼成功"));
  Scroll(100);
  game->Hit();
  EXPECT_TRUE(animator->GetBool("提炼成功"));
}

// The button judges a press as it goes down and shows itself held until it comes up.
TEST_F(ExtractionMiniGameTest, TheHitButtonPressesAndShowsItselfHeld) {
  const engine::TempContent content;
  content.Write("button.controller", R"({"parameters": {"是否按下": "Bool"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  const Ptr<display::Image> button = display::AddImage(canvas, "Button", {0, -200}, {100, 100});
  const Ptr<Animator> animator = button->Owner()->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("button"));
  button->Owner()->AddComponent<HitButtonForExtractionWorkTable>([&](HitButtonForExtractionWorkTable& each) {
    each.miniGame = game;
    each.animator = animator;
  });
  game->LoadJson(std::string(kConfig));
  Scroll(10);
  // At 10 the lane is well before the first note at 100, so a judged press can only be a miss. It
  // is heard before the release, which shows that pressing down is what counts.
  display::PressAt(display::ScreenCenterOf(button));
  EXPECT_THAT(Heard(), ElementsAre("miss"));
  EXPECT_TRUE(animator->GetBool("是否按下"));
  display::ReleaseAt(display::ScreenCenterOf(button));
  EXPECT_FALSE(animator->GetBool("是否按下"));
  // The release is not judged as a second press.
  EXPECT_THAT(Heard(), ElementsAre());
}

TEST_F(ExtractionMiniGameTest, NoteViewsSpanTheirZonesAndAreReused) {
  game->LoadJson(std::string(kConfig));
  Scroll(10);
  std::vector<Ptr<Note>> views;
  for (const Ptr<SceneObject> child : game->content->Owner()->Children()) {
    views.push_back(child->FindComponent<Note>());
  }
  ASSERT_EQ(views.size(), 2u);
  // The configuration lists the note at 200 first, yet the first view belongs to the one at 100:
  // notes are put in order of position, not of listing.
  const Ptr<RectTransform> rect = RectTransform::Of(views[0]);
  EXPECT_EQ(rect->AnchoredPosition(), (Vec2{100, 0}));
  EXPECT_EQ(rect->SizeDelta().x, 40);
  // The view is 10 + 20 + 10 = 40 wide, and insets of 10 on both sides leave the 20 of the perfect
  // zone.
  EXPECT_EQ(views[0]->successArea->OffsetMin().x, 10);
  EXPECT_EQ(views[0]->successArea->OffsetMax().x, -10);
  // At 510 the notes at 100, 200 and 440 have gone by, the last ending at 480. Views that were not
  // reused would pile up under the content.
  Scroll(500);
  EXPECT_LE(game->content->Owner()->Children().size(), 4u) << "passed notes give their views back";
}

TEST_F(ExtractionMiniGameTest, AResetStartsTheLaneOverFromItsFirstNotes) {
  game->LoadJson(std::string(kConfig));
  Scroll(100);
  ASSERT_EQ(game->RunningNotes().size(), 2u);
  game->ResetState();
  EXPECT_TRUE(game->RunningNotes().empty());
  // No second load is needed: a reset keeps the configuration and starts again from position 0.
  // Notes left in the queue would appear before or between the fresh pair.
  Scroll(10);
  std::vector<float> shown;
  for (const NoteInfo& note : game->RunningNotes()) shown.push_back(note.position);
  EXPECT_THAT(shown, ElementsAre(100, 200)) << "the notes queued before the reset are gone";
}

TEST_F(ExtractionMiniGameTest, EveryBeatMapOfThePoolTakesItsTurn) {
  // Beat maps told apart by their length: map i is 10^i long.
  const auto pool = [](int size) {
    // These maps have no notes, so each adds exactly its endLength to the lane.
    ExtractionMiniGameConfig config{.speed = 1, .notePoint = 1, .productPoint = 1};
    for (int i = 0; i < size; ++i) config.beatMapPool.push_back({.endLength = std::pow(10.0f, static_cast<float>(i))});
    return config;
  };
  // The draws are the scripted random numbers, the maps the indices expected in turn. In the fake
  // mode the same map must not come twice running unless the pool has only one.
  struct Case {
    int size;
    bool fakeRandom;
    std::vector<double> draws;
    std::vector<int> maps;
  };
  for (const auto& [size, fakeRandom, draws, maps] : {
           Case{1, false, {0, 0, 0}, {0, 0, 0}},
           Case{1, true, {0, 0, 0}, {0, 0, 0}},
           Case{2, true, {0, 0, 0}, {0, 1, 0}},
           Case{3, false, {0.9, 0.5, 0.9}, {2, 0, 2}},
           Case{3, true, {0.9, 0.9, 0.1}, {1, 0, 1}},
       }) {
    game->fakeRandom = fakeRandom;
    Random::Script(draws);
    // Loading places the first map and the two calls below add two more, which makes three turns.
    // It also starts the lane from nothing, so lengths from the case before do not count.
    game->LoadConfig(pool(size));
    game->AddBeatMapRandom();
    game->AddBeatMapRandom();
    // The lengths are powers of ten, so each digit of the lane's length counts the turns of one map.
    auto total = static_cast<int64_t>(game->EndPosition());
    std::vector<int> turns(size);
    // Reads the digits from the lowest up. Maps 2, 0, 2 make 100 + 1 + 100 = 201, so the turns are
    // 1, 0 and 2. With three turns in all no digit can carry over.
    for (int i = 0; i < size; ++i, total /= 10) turns[i] = static_cast<int>(total % 10);
    std::vector<int> expected(size);
    for (const int map : maps) ++expected[map];
    EXPECT_EQ(turns, expected) << size << (fakeRandom ? " fake" : "");
    // The length tells how often a map came but not when, so the last one is checked separately.
    EXPECT_EQ(game->CurrentBeatMapIndex(), maps.back()) << size << (fakeRandom ? " fake" : "");
  }
  // The script is set through a static call and is not tied to the fixture, so it is emptied here
  // for whatever runs next.
  Random::Script({});
}

TEST_F(ExtractionMiniGameTest, TextThatDoesNotParseKeepsTheLaneAndItsSettings) {
  // Without a configuration there are no notes to judge; the check at the end of the test shows
  // that this press raised no event.
  game->Hit();
  Scroll(10);
  EXPECT_EQ(game->CurrentPosition(), 0) << "nothing runs before the settings";
  game->LoadJson(std::string(kConfig));
  Scroll(50);
  // The first text lacks its closing brace; the second is well formed but gives an array where a
  // number belongs. Neither may change the settings or the position, not even in part.
  game->LoadJson(R"({"speed": "fast")");
  game->LoadJson(R"({"speed": [1]})");
  EXPECT_EQ(game->config().speed, 20);
  EXPECT_EQ(game->CurrentPosition(), 50);
  Scroll(10);
  EXPECT_EQ(game->CurrentPosition(), 60);
  // This text does parse, so it is taken; with an empty pool the lane has nothing to run on and
  // stays at 60.
  game->LoadJson(R"({"speed": 5, "beatMapPool": []})");
  Scroll(10);
  EXPECT_EQ(game->CurrentPosition(), 60) << "without beat maps nothing moves";
  EXPECT_TRUE(Heard().empty());
}

TEST_F(ExtractionMiniGameTest, TheBackgroundScrollsWithALoadedLaneAndRestsWithAReset) {
  const Ptr<RawImage> background =
      display::AddRect(canvas, "Background", {}, {100, 50})->Owner()->AddComponent<RawImage>();
  const Ptr<RawImageScroller> scroller =
      background->Owner()->AddComponent<RawImageScroller>([&](RawImageScroller& made) {
        made.rawImage = background;
        made.originalUV = {0, 0, 1, 1};
        made.scrollSpeed = 10;
      });
  game->rawImageScroller = scroller;
  // The scroller has its image and speed already, so only the game can be holding it still.
  Scroll(10);
  EXPECT_EQ(background->UvRect().x, 0) << "nothing loaded yet";
  game->LoadJson(std::string(kConfig));
  Scroll(10);
  EXPECT_GT(background->UvRect().x, 0);
  game->ResetState();
  EXPECT_EQ(background->UvRect().x, 0);
  // The lane itself runs again after a reset, but the background stays where it is.
  Scroll(10);
  EXPECT_EQ(background->UvRect().x, 0);
}

// The quote and the backslash each gain a backslash and the line break becomes \n, while the
// quotes that would enclose a JSON string are left off.
TEST(JsonRawTextTest, EscapesWithoutTheQuotes) { EXPECT_EQ(JsonRawText::Parse("a\"b\\c\nd"), R"(a\"b\\c\nd)"); }

}  // namespace
}  // namespace project
