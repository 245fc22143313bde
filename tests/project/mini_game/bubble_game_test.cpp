/*
 * Plays rounds of the bubble mini game on a screen built from text and checks score, stars, stored
 * flags and bubble movement. The fixture installs the tables, wires the game and its generator to
 * storage nodes and picks round 7; a test may store another round before it calls Start. From
 * there a countdown runs, then the play time, then a wait before the result is stored. Simulated
 * seconds add up from Start, so the order of steps and clicks matters. Bubbles are children of the
 * area node, active while shown and inactive while pooled.
 */
#include "project/mini_game/bubble_game.h"
#include "base/system/random.h"
#include "display/ui/widgets/slider.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

/// Rounds of two seconds. Bubbles of kind 1 score 1 and move at 1, but stand still where round 7 makes them enter;
/// those of kind 2 score -5. One, two and three stars at 1, 2 and 3.
class BubbleRound : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Both weights of round 8 are 0, so no draw can land on a kind and the fallback has to choose.
    // Rounds 11 to 14 hold one direction code each, which leaves nothing about the entry edge to
    // chance.
    InstallGameContent(R"(
table BubbleTypeTable
  1  score=1 min_speed=1 max_speed=1
  2  score=-5 min_speed=1 max_speed=2
table BubbleGameConfigTable
  7  bubble_direction=[9] game_time=2 ok_score=1 good_score=2 great_score=3 generate_speed=400 bubble_type=[1] weight=[1]
  8  bubble_direction=[1, 2, 3, 4] game_time=2 ok_score=1 generate_speed=400 bubble_type=[2, 1] weight=[0, 0]
  11 bubble_direction=[1] generate_speed=400 bubble_type=[1] weight=[1]
  12 bubble_direction=[2] generate_speed=400 bubble_type=[1] weight=[1]
  13 bubble_direction=[3] generate_speed=400 bubble_type=[1] weight=[1]
  14 bubble_direction=[4] generate_speed=400 bubble_type=[1] weight=[1]
)");
    std::string storages;
    // Each piece ends in a comma because the Config node is appended right behind the last one.
    for (const char* name : {"End", "Cost", "Board", "Scores"})
      storages += Format(R"("{0}": {{"components": {{"DPStorageForBool": {{}}}}}}, )", name);
    Show(storages + R"("Config": {"components": {"DPStorageForInt64": {}}},
      "Result": {"components": {"DPStorageForInt64": {}}},
      "Game": {"components": {"RectTransform": {}, "BubbleGame": {"gameConfigTid": "/Config", "gameEndStatus": "/End",
          "resultScore": "/Result", "studyCostStatus": "/Cost", "showResultPanel": "/Board",
          "showScorePanel": "/Scores", "generator": "Area", "starOne": "One", "starTwo": "Two", "starThree": "Three",
          "progressControl": "Progress"}},
        "children": {"Area": {"components": {"RectTransform": {"sizeDelta": [400, 400]},
            "BubbleGenerator": {"gameControl": "/Game", "bubbleTemplate": "/Game/Bubble"}}},
          "Bubble": {"active": false, "components": {"RectTransform": {"sizeDelta": [60, 60]}, "Image": {},
            "Bubble": {"fadeTime": 0.2, "normalBubble": "Whole", "clickedBubble": "Popped"}},
            "children": {"Whole": {}, "Popped": {}}},
          "Progress": {"components": {"RectTransform": {"sizeDelta": [0, 0]}, "Slider": {},
            "ProgressBarControl": {"progressBarSlider": "."}}},
          "One": {}, "Two": {}, "Three": {}, "Start": {"active": false, "components": {"GameControl": {"game": "/Game"}}}}})");
    Store("Config", int64_t{7});
    // Starts out true so that a test can see the game clear it.
    Store("Cost", true);
  }
  BubbleGame& Game() const { return Part<BubbleGame>("Game"); }
  // Looks at active children only, since a popped bubble stays under the area for reuse and would
  // otherwise be counted.
  std::vector<Ptr<Bubble>> Shown() const {
    std::vector<Ptr<Bubble>> bubbles;
    for (const Ptr<SceneObject>& child : Node("Game/Area")->Children())
      if (child->ActiveSelf()) bubbles.push_back(child->FindComponent<Bubble>());
    return bubbles;
  }
  int Stars() const {
    int stars = 0;
    for (const char* star : {"Game/One", "Game/Two", "Game/Three"}) stars += Node(star)->ActiveSelf() ? 1 : 0;
    return stars;
  }
  // Activation is what starts a round, so the node is switched off first: activating a node that
  // is already active would change nothing.
  void Start() {
    Node("Game/Start")->SetActive(false);
    Node("Game/Start")->SetActive(true);
  }
};

TEST_F(BubbleRound, ARoundIsPlayedByTouchingBubblesToItsStars) {
  Start();
  EXPECT_FALSE(Stored<Boolean>("Board"));
  StepSeconds(4.5);
  EXPECT_TRUE(Stored<Boolean>("Scores")) << "the last second of the countdown shows the score";
  EXPECT_TRUE(Shown().empty());
  StepSeconds(1);
  ASSERT_TRUE(Game().Playing());
  // Two bubbles have entered, at the same point: a press on the popping one goes on to the one below.
  ASSERT_EQ(Shown().size(), 2u);
  const Vec2 point = display::ScreenCenterOf(Shown().front()->Owner());
  // The first click pops the upper bubble, the second reaches the one below it, and the third
  // finds nothing left to pop, so the score stays at 2. With ok_score=1 the bar is full at 5,
  // hence 2 / 5 = 0.4 below.
  for (const int64_t score : {1, 2, 2}) {
    ClickAt(point);
    EXPECT_EQ(Game().Score(), score);
  }
  // The bar is full at five times the score for one star.
  EXPECT_FLOAT_EQ(Part<display::Slider>("Game/Progress").Value(), 0.4f);
  // Longer than the fadeTime of 0.2, so both popped bubbles have finished fading. Had later
  // bubbles been created anew, the area would have more than two children.
  StepSeconds(0.3);
  EXPECT_EQ(Node("Game/Area")->ChildCount(), 2) << "popped bubbles come back from the pool";

  // Together with the steps before it this passes game_time=2. The end of play clears the cost
  // flag first; the end flag follows only after a further wait.
  StepSeconds(2);
  EXPECT_FALSE(Stored<Boolean>("Cost")) << "the play time is over";
  EXPECT_FALSE(Stored<Boolean>("End"));
  StepSeconds(4.2);
  EXPECT_FALSE(Game().Playing());
  EXPECT_TRUE(Stored<Boolean>("End"));
  EXPECT_TRUE(Stored<Boolean>("Board"));
  EXPECT_EQ(Stored<Int64>("Result"), Game().Score());
  // The thresholds are 1, 2 and 3, so the number of stars equals the score up to three.
  EXPECT_EQ(Stars(), std::min<int64_t>(Game().Score(), 3));

  // The bubbles that still stand after the result pop and still move the shown score and bar; the result stays.
  const int64_t settled = Game().Score();
  const std::vector<Ptr<Bubble>> left = Shown();
  ASSERT_FALSE(left.empty());
  ClickAt(display::ScreenCenterOf(left.front()->Owner()));
  StepSeconds(0.3);
  EXPECT_LT(Shown().size(), left.size());
  EXPECT_EQ(Game().Score(), settled + 1);
  EXPECT_FLOAT_EQ(Part<display::Slider>("Game/Progress").Value(), static_cast<float>(settled + 1) / 5);
  EXPECT_EQ(Stored<Int64>("Result"), settled);
  EXPECT_EQ(Stars(), std::min<int64_t>(settled, 3));
}

TEST_F(BubbleRound, StarsFollowTheThresholdsAndTheScoreStaysAboveNought) {
  Start();
  // The points add up over the cases. -4 is held at 0, so the next point gives 1 and one star; if
  // the score had gone to -4, that point would give -3 and no star. The later totals are 2, 3 and
  // 13, the last showing that stars stop at three.
  const std::pair<int64_t, int> cases[] = {{-4, 0}, {1, 1}, {1, 2}, {1, 3}, {10, 3}};
  for (const auto& [points, stars] : cases) {
    Game().AddScore(points);
    Game().ShowGameResultStar();
    EXPECT_EQ(Stars(), stars) << Game().Score();
  }
}

TEST_F(BubbleRound, ClosingThePanelStopsTheRoundAndPoolsEveryBubble) {
  Start();
  StepSeconds(6.5);
  ASSERT_FALSE(Shown().empty());
  Node("Game")->SetActive(false);
  EXPECT_TRUE(Shown().empty());
  // Equal counts mean that no bubble was left outside the pool or destroyed when the panel closed.
  EXPECT_EQ(Part<BubbleGenerator>("Game/Area").PooledCount(), Node("Game/Area")->ChildCount());
  StepSeconds(2);
  EXPECT_TRUE(Shown().empty()) << "no timer runs";
  Node("Game")->SetActive(true);
  EXPECT_FALSE(Game().Playing()) << "reopened, a fresh round counts down";
  EXPECT_EQ(Game().Score(), 0);
  // The whole countdown has to pass again, as after a first start, before the game plays.
  StepSeconds(5.5);
  EXPECT_TRUE(Game().Playing());
}

TEST_F(BubbleRound, ClosingThePanelDuringTheCountdownEndsThePaidRound) {
  Start();
  StepSeconds(1);
  ASSERT_TRUE(Stored<Boolean>("Cost"));
  // One second in, the countdown is still running and nothing has been played, yet closing clears
  // the cost flag as a finished play time would.
  Node("Game")->SetActive(false);
  EXPECT_FALSE(Stored<Boolean>("Cost"));
  EXPECT_TRUE(Stored<Boolean>("Board"));
}

TEST_F(BubbleRound, ARoundWithAConfigMissingFromTheTablePlaysWithoutBubbles) {
  // The tables end at round 14, so the lookup for 99 finds no row. The countdown must still lead
  // into play, only with nothing to generate.
  Store("Config", int64_t{99});
  Start();
  StepSeconds(5.5);
  EXPECT_TRUE(Game().Playing());
  StepSeconds(1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BubbleRound, ARoundWithoutAScorePanelFlagStillCountsDownIntoPlay) {
  // Empties the reference that the last second of the countdown would write to; the countdown must
  // get past that step.
  Game().showScorePanel = {};
  Start();
  StepSeconds(5.5);
  EXPECT_TRUE(Game().Playing());
}

TEST_F(BubbleRound, ADrawThatMatchesNoKindTakesTheLastAndBubblesCrossThePanel) {
  // Round 8 lists the kinds as [2, 1], so the last is kind 1, with score 1 and a fixed speed of 1.
  // Kind 2 would give -5 instead.
  Store("Config", int64_t{8});
  Start();
  StepSeconds(5.5);
  ASSERT_FALSE(Shown().empty());
  const Ptr<Bubble> bubble = Shown().front();
  EXPECT_EQ(bubble->Score(), 1);
  EXPECT_NE(bubble->Direction(), Vec3{});
  EXPECT_EQ(bubble->Speed(), 1);
}

/// Up enters at the top and moves down, down at the bottom and moves up, left at the left and moves right, right at the
/// right and moves left, 100 units a second at speed 1. The area is 400 square about its centre.
TEST_F(BubbleRound, EachDirectionCodeEntersAtItsEdge) {
  // An empty x or y is the coordinate along the edge, which is not checked. The other one is half
  // of the 400 square, with its sign naming the side.
  const struct {
    int64_t config;
    Vec3 direction;
    std::optional<float> x, y;
  } cases[] = {{11, {0, -1, 0}, {}, 200.f},
               {12, {0, 1, 0}, {}, -200.f},
               {13, {1, 0, 0}, -200.f, {}},
               {14, {-1, 0, 0}, 200.f, {}}};
  auto& generator = Part<BubbleGenerator>("Game/Area");
  for (const auto& [config, direction, x, y] : cases) {
    // The configuration is a static member, so the generator can be called directly, with no round
    // started and no countdown to wait for.
    BubbleGame::gameConfig = BubbleGameConfigTable::Get(config);
    generator.GenerateBubble(0);
    const Ptr<Bubble> bubble = Shown().back();
    const Vec3 at = bubble->GetTransform()->LocalPosition();
    EXPECT_EQ(bubble->Direction(), direction) << config;
    if (x) EXPECT_FLOAT_EQ(at.x, *x) << config;
    if (y) EXPECT_FLOAT_EQ(at.y, *y) << config;
    StepSeconds(0.1);
    const Vec3 moved = bubble->GetTransform()->LocalPosition() - at;
    // The dot product measures the way travelled along the expected direction: 100 units a second
    // for 0.1 seconds gives 10. Movement the wrong way would make it negative.
    EXPECT_NEAR(moved.x * direction.x + moved.y * direction.y, 10, 1) << config << ": a tenth of a second at 1";
    // Returned before the next case so that the bubble made there is the only one shown.
    generator.ReclaimBubble(bubble);
  }
}

}  // namespace
}  // namespace project
