// The bubble game: after a countdown, bubbles drift into a panel along wavy paths and score when touched; a final
// rush of fast bubbles ends the round, and its score gives up to three stars.
#pragma once

#include "binding/base/data_provider.h"
#include "display/ui/graphics/image.h"
#include "display/ui/widgets/slider.h"
#include "project/common.h"
#include "rules/table/bubble_game.schema.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {

class BubbleGame;
class BubbleGenerator;

/// The score bar: full at five times the score for one star.
class ProgressBarControl : public Component {
  REFLECTED(ProgressBarControl);

 public:
  Weak<Slider> progressBarSlider;

  void ProgressIncreased(int64_t score);
  void ResetProcess();
};

/// One bubble: it enters at an edge, weaves across the panel, and pops when touched.
class Bubble : public Component {
  REFLECTED(Bubble);

 public:
  /// Seconds of the pop.
  float fadeTime = 0.3f;
  Weak<BubbleGame> gameControl;
  Weak<SceneObject> normalBubble, clickedBubble;
  Weak<Image> outerSprite, innerSprite, clickedSprite;

  Ptr<BubbleGenerator> Generator() const { return m_Generator; }
  void SetGenerator(Ptr<BubbleGenerator> generator) { m_Generator = generator; }

  void Initialize(Ptr<BubbleGame> game);
  void InitializeByConfig();
  void InitializeFinalRush();
  void InitializePosition();
  Vec3 GetDirectionByConfig() const;
  /// A draw that matches no kind takes the last kind.
  RowPtr<BubbleTypeTable> GetBubbleTypeByConfig() const;
  static Vec3 GetRandomDirection();
  static RowPtr<BubbleTypeTable> GetRandomBubbleType();
  void BubbleMove();
  void BubbleFade();
  void BubbleInvisible();
  bool ClickBubble(Ptr<SceneObject> obj, PointerEvent& eventData, const Any& userData);
  void FadeBubble();

  // For tests.
  Vec3 Direction() const { return m_Direction; }
  float Speed() const { return m_Speed; }
  int32_t Score() const { return m_Score; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  void TakeKind(RowPtr<BubbleTypeTable> kind);

  Weak<BubbleGenerator> m_Generator;
  int32_t m_Score = 0;
  Vec3 m_Direction;
  float m_Speed = 0;
  Rect m_ParentRect;
  float m_BubbleRadius = 0;
  Vec3 m_OriginPosition;
  bool m_Fading = false;
  float m_FadeTimer = 0;
  Rgba m_FadeColorStart{1, 1, 1, 1}, m_FadeColorEnd{1, 1, 1, 0};
};

/// Makes bubbles, keeps those that popped or left for reuse.
class BubbleGenerator : public Component {
  REFLECTED(BubbleGenerator);

 public:
  Weak<BubbleGame> gameControl;
  /// Carries a Bubble.
  Weak<SceneObject> bubbleTemplate;

  void StartBubble();
  void StartFinalRush();
  void StopBubble();
  void GenerateBubble(uint32_t nowMillisecond);
  void FinalRush(uint32_t nowMillisecond);
  Ptr<Bubble> GetBubble();
  void ReclaimBubble(Ptr<Bubble> bubbleToRecycle);
  void ClearBubble();

  // For tests.
  int32_t PooledCount() const { return static_cast<int32_t>(m_BubblePool.size()); }

 private:
  /// Lets out a bubble from the pool, set up as `kind` says.
  void Release(void (Bubble::*kind)());

  std::vector<Weak<Bubble>> m_BubblePool;
  uint32_t m_GenerateTimer = 0;
  bool m_Generating = false;
};

/// The round: board, countdown, play time, final rush, stars.
class BubbleGame : public Component {
  REFLECTED(BubbleGame);

 public:
  /// The rules of the round in play, for every bubble.
  static inline RowPtr<BubbleGameConfigTable> gameConfig;

  /// An Int64.
  Weak<DataProvider> gameConfigTid;
  /// Booleans, and an Int64 for the score.
  Weak<DataProvider> gameEndStatus, resultScore, studyCostStatus, showResultPanel, showScorePanel;
  Weak<BubbleGenerator> generator;
  Weak<RichTextUI> scoreText, timeText;
  Weak<ProgressBarControl> progressControl;
  Weak<SceneObject> starOne, starTwo, starThree;
  Weak<RichTextUI> countDownText;
  /// Shown in the countdown's last second.
  Weak<DataProvider> startText;

  void GameStart();
  void GameOver();
  void StartCountDown();
  void StartFinalRush();
  void AddScore(int64_t points);
  void GameTimer(uint32_t nowMillisecond);
  void ShowStar(int32_t starCount);
  void ShowGameResultStar();
  void ShowCurrentFormulaStar() { ShowStar(0); }
  void UpdateTimeText();
  void UpdateScoreText();

  // For tests.
  int64_t Score() const { return m_Score; }
  bool Playing() const { return m_Playing; }

 protected:
  void OnCreated() override;
  void OnEnabled() override { Initialize(); }
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  void Initialize();
  void CountDown();
  void FinalRushStep();
  void StopTimer();

  float m_CountDownTimer = 0;
  bool m_CountDownStart = false;
  Rgba m_OriginTextColor = Rgba::White();
  float m_FinalRushTimer = 0;
  bool m_FinalRushStart = false;
  /// ms of play left.
  int64_t m_TimeCounter = 0;
  uint32_t m_GameTimer = 0;
  int64_t m_Score = 0;
  bool m_Playing = false;
};

/// Starts a round each time it is enabled.
class GameControl : public Component {
  REFLECTED(GameControl);

 public:
  Weak<BubbleGame> game;

 protected:
  void OnEnabled() override {
    if (game) game->GameStart();
  }
};

/// Circles its object gently.
class BubbleShake : public Component {
  REFLECTED(BubbleShake);

 protected:
  void OnCreated() override;
  void OnUpdate() override;

 private:
  float m_ShakeRadius = 0;
};

}  // namespace project
