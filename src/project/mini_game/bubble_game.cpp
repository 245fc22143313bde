/*
 * Runs rounds of a touch game and the bubbles in them. Enabling the game loads a config row into a
 * shared static; GameStart then leads through a countdown, a timed phase and a short rush, moved
 * on by per-frame timers and a one-second clock. The generator takes bubbles from a pool or copies
 * a template, and one flag covers both of its timers, so it must be stopped between phases. A
 * bubble moves itself, reports its points to the game when touched, and hands itself back to the
 * generator after popping or leaving the panel.
 */
#include "project/mini_game/bubble_game.h"

#include <numbers>

#include "base/system/fresh_start.h"
#include "base/system/random.h"
#include "display/ui/rect_transform.h"
#include "engine/frame/frame.h"
#include "engine/scene/instantiate.h"
#include "forms/asset/sprite_loading.h"
#include "forms/touch/touch_util.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/timer/timer_manager.h"

namespace project {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The config is static and outlives the BubbleGame that set it, so it is cleared here rather than
// by a component.
ON_FRESH_START(BubbleGameConfig) { BubbleGame::gameConfig = nullptr; }

/// An ease of 0 to 1 along a quarter sine; past the end, or not a number, is the end.
float EaseOut(float progress) {
  // Written as a negation because any comparison with NaN is false: NaN fails the test and becomes
  // 1.
  if (!(progress <= 1)) progress = 1;
  // The rise is quick at first: a third of the way already gives sin(30 degrees) = 0.5.
  return std::clamp(std::sin(progress * kPi / 2), 0.f, 1.f);
}

void SetFlag(const Weak<DataProvider>& provider, bool value) {
  if (const Ptr<Boolean> flag = provider ? As<Boolean>(provider->Value()) : nullptr) flag->SetValue(value);
}

// The code names the edge a bubble comes in from, not its heading: LEFT gives +x, and
// InitializePosition starts a bubble with positive x at the panel's low-x edge. An unknown code
// gives no direction, and BubbleMove then leaves the bubble where it is.
Vec3 DirectionOf(int64_t code) {
  switch (code) {
    case BubbleDirectionCode::UP:
      return {0, -1, 0};
    case BubbleDirectionCode::DOWN:
      return {0, 1, 0};
    case BubbleDirectionCode::LEFT:
      return {1, 0, 0};
    case BubbleDirectionCode::RIGHT:
      return {-1, 0, 0};
    default:
      return {};
  }
}

void ShowSprite(const Weak<Image>& image, const std::string& name) {
  if (image) image->SetSprite(LoadSprite(name));
}

}  // namespace

void ProgressBarControl::ProgressIncreased(int64_t score) {
  const RowPtr<BubbleGameConfigTable> config = BubbleGame::gameConfig;
  if (!progressBarSlider || !config) return;
  // With ok_score 100 the divisor is 500, so a score of 100 sets 0.2 and a score of 250 sets 0.5.
  progressBarSlider->SetValue(static_cast<float>(score) / (static_cast<float>(config->ok_score) / 0.2f));
}

void ProgressBarControl::ResetProcess() {
  if (progressBarSlider) progressBarSlider->SetValue(0);
}

void Bubble::OnEnabled() { TouchUtil::OnDown(Owner(), {this, &Self::ClickBubble}); }

void Bubble::OnDisabled() {
  TouchUtil::OffDown(Owner(), {this, &Self::ClickBubble});
  // A bubble can be reclaimed in the middle of its pop, by drifting out or by ClearBubble. Without
  // this reset it would come back from the pool still fading and ignore touches.
  m_Fading = false;
}

// Undoes the last use of a pooled bubble and measures the panel again. It must run before
// InitializePosition, which relies on the rectangle and radius taken here. The popped sprite's
// colour and scale need no reset, since the first step of the next fade sets both.
void Bubble::Initialize(Ptr<BubbleGame> game) {
  if (!gameControl) gameControl = game;
  if (normalBubble) normalBubble->SetActive(true);
  if (clickedBubble) clickedBubble->SetActive(false);
  GetTransform()->SetLocalScale({1, 1, 1});
  const Ptr<RectTransform> own = RectTransform::Of(Owner());
  const Ptr<RectTransform> parent = own ? own->ParentRect() : nullptr;
  m_ParentRect = parent ? parent->LocalRect() : Rect{};
  m_BubbleRadius = own ? own->LocalRect().width * 0.5f : 0;
}

// Needs a loaded config; StartBubble does not start the timer without one. The draw is an index,
// so its upper bound is exclusive, and a code listed twice comes up twice as often.
Vec3 Bubble::GetDirectionByConfig() const {
  const auto& codes = BubbleGame::gameConfig->bubble_direction;
  if (codes.empty()) return {};
  return DirectionOf(codes[Random::Shared().Int32(0, static_cast<int32_t>(codes.size()))]);
}

RowPtr<BubbleTypeTable> Bubble::GetBubbleTypeByConfig() const {
  const BubbleGameConfigTable& config = *BubbleGame::gameConfig;
  // The two lists are paired by index, so entries of the longer one that have no partner are
  // ignored.
  const size_t kinds = std::min(config.bubble_type.size(), config.weight.size());
  if (kinds == 0) return nullptr;
  float sum = 0;
  for (size_t i = 0; i < kinds; ++i) sum += static_cast<float>(config.weight[i]);
  float draw = Random::Shared().Float(0, sum);
  for (size_t i = 0; i < kinds; ++i) {
    const auto weight = static_cast<float>(config.weight[i]);
    if (draw < weight) return BubbleTypeTable::Get(static_cast<int32_t>(config.bubble_type[i]));
    draw -= weight;
  }
  // Reached when the draw equals the sum or rounding in the subtractions leaves a remainder.
  return BubbleTypeTable::Get(static_cast<int32_t>(config.bubble_type[kinds - 1]));
}

Vec3 Bubble::GetRandomDirection() {
  static constexpr int64_t kCodes[] = {BubbleDirectionCode::UP, BubbleDirectionCode::DOWN, BubbleDirectionCode::LEFT,
                                       BubbleDirectionCode::RIGHT};
  return DirectionOf(kCodes[Random::Shared().Int32(0, 4)]);
}

// Gives each row of the table the same chance, whatever the config's kinds and weights, by
// stepping a random number of rows from the first.
RowPtr<BubbleTypeTable> Bubble::GetRandomBubbleType() {
  const auto rows = BubbleTypeTable::Get();
  if (rows.empty()) return nullptr;
  auto at = rows.begin();
  for (int32_t skip = Random::Shared().Int32(0, static_cast<int32_t>(rows.size())); skip > 0; --skip) ++at;
  return &*at;
}

void Bubble::TakeKind(RowPtr<BubbleTypeTable> kind) {
  // Without a kind, a pooled bubble keeps the score and sprites of its last use.
  if (!kind) return;
  m_Score = static_cast<int32_t>(kind->score);
  ShowSprite(innerSprite, kind->inner);
  ShowSprite(outerSprite, kind->outer);
  ShowSprite(clickedSprite, kind->clicked);
}

void Bubble::InitializeByConfig() {
  m_Direction = GetDirectionByConfig();
  const RowPtr<BubbleTypeTable> kind = GetBubbleTypeByConfig();
  if (kind) {
    m_Speed = Random::Shared().Float(static_cast<float>(kind->min_speed), static_cast<float>(kind->max_speed));
  }
  TakeKind(kind);
}

// Reads the type table but not the round's config: the direction is one of all four, and the speed
// is fixed at twice the kind's maximum, so a max_speed of 3 gives 6.
void Bubble::InitializeFinalRush() {
  m_Direction = GetRandomDirection();
  const RowPtr<BubbleTypeTable> kind = GetRandomBubbleType();
  if (kind) m_Speed = 2 * static_cast<float>(kind->max_speed);
  TakeKind(kind);
}

// Places the bubble on its entry edge, at a random spot along it. It uses the rectangle and radius
// from Initialize and the direction from the kind's setup, so it comes last. The sideways offset
// uses the same sine as BubbleMove; otherwise the bubble would jump on its first frame.
void Bubble::InitializePosition() {
  const Rect& area = m_ParentRect;
  const float r = m_BubbleRadius;
  Random& random = Random::Shared();
  if (m_Direction.y != 0) {
    // The margin is one radius for the bubble's own half width and one for its swing. In a panel
    // from -400 to 400 with radius 50, the origin lies between -300 and 300, the centre swings
    // within -350 to 350, and the rim stays inside.
    m_OriginPosition = {random.Float(area.x + 2 * r, area.x + area.width - 2 * r),
                        m_Direction.y < 0 ? area.y + area.height : area.y, 0};
    const float y = m_OriginPosition.y;
    GetTransform()->SetLocalPosition({m_OriginPosition.x + r * std::sin(y * 2 * kPi / area.height), y, 0});
  } else if (m_Direction.x != 0) {
    m_OriginPosition = {m_Direction.x > 0 ? area.x : area.x + area.width,
                        random.Float(area.y + 2 * r, area.y + area.height - 2 * r), 0};
    const float x = m_OriginPosition.x;
    GetTransform()->SetLocalPosition({x, m_OriginPosition.y + r * std::sin(x * 2 * kPi / area.width), 0});
  } else {
    GetTransform()->SetLocalPosition({m_OriginPosition.x, m_OriginPosition.y, 0});
  }
}

void Bubble::OnUpdate() {
  BubbleMove();
  BubbleFade();
}

// Moves along the direction and derives the other axis from the new position, one full wave across
// the panel. In a panel 600 high, at y = 150 the sine is 1 and the bubble is one radius to the
// side of its origin. Speed 2 means 200 units a second. A popping bubble keeps drifting.
void Bubble::BubbleMove() {
  const Rect& area = m_ParentRect;
  const float r = m_BubbleRadius;
  const float step = m_Speed * 100 * Frame::Delta();
  Vec3 at = GetTransform()->LocalPosition();
  if (m_Direction.y != 0) {
    at.y += m_Direction.y * step;
    at.x = m_OriginPosition.x + r * std::sin(at.y * 2 * kPi / area.height);
  } else if (m_Direction.x != 0) {
    at.x += m_Direction.x * step;
    at.y = m_OriginPosition.y + r * std::sin(at.x * 2 * kPi / area.width);
  }
  at.z += m_Direction.z * step;
  GetTransform()->SetLocalPosition(at);
  // Tested after the step because a bubble from the high edge starts exactly on area.y +
  // area.height or area.x + area.width, which already counts as outside.
  if (at.x < area.x || at.x >= area.x + area.width || at.y < area.y || at.y >= area.y + area.height) {
    BubbleInvisible();
  }
}

void Bubble::BubbleInvisible() {
  if (m_Generator) m_Generator->ReclaimBubble(this);
}

void Bubble::BubbleFade() {
  if (!m_Fading) return;
  if (m_FadeTimer < fadeTime) {
    // At 0.1 s of a 0.3 s pop the ease is 0.5, which gives alpha 0.5 and scale 1.05. A fadeTime of
    // 0 fails the test above, so nothing is divided by it.
    const float ease = EaseOut(m_FadeTimer / fadeTime);
    if (clickedSprite) {
      const Rgba& from = m_FadeColorStart;
      const Rgba& to = m_FadeColorEnd;
      clickedSprite->SetColor({from.r + (to.r - from.r) * ease, from.g + (to.g - from.g) * ease,
                               from.b + (to.b - from.b) * ease, from.a + (to.a - from.a) * ease});
      const float scale = 0.8f + 0.5f * ease;
      clickedSprite->GetTransform()->SetLocalScale({scale, scale, scale});
    }
  } else {
    m_Fading = false;
    // BubbleMove runs first in the same update and may already have handed the bubble back.
    if (Owner()->IsActive()) BubbleInvisible();
  }
  // Advanced after drawing, so the first step draws ease 0 and wipes the faded look left by an
  // earlier pop.
  m_FadeTimer += Frame::Delta();
}

// Returns false only when the touch popped the bubble. The fading check keeps a second touch
// during the pop from scoring again.
bool Bubble::ClickBubble(Ptr<SceneObject>, PointerEvent&, const Any&) {
  if (!Enabled() || m_Fading) return true;
  if (gameControl) gameControl->AddScore(m_Score);
  FadeBubble();
  return false;
}

void Bubble::FadeBubble() {
  if (clickedBubble) clickedBubble->SetActive(true);
  if (normalBubble) normalBubble->SetActive(false);
  m_Fading = true;
  m_FadeTimer = 0;
}

void BubbleGenerator::StartBubble() {
  // The flag is shared with StartFinalRush, so whichever starts first blocks the other until
  // StopBubble.
  if (m_Generating || !BubbleGame::gameConfig) return;
  m_Generating = true;
  // generate_speed stands where the round's clock passes 1000 for its one-second tick, so it is an
  // interval: a larger value means fewer bubbles.
  m_GenerateTimer = TimerManager::Add(this, 0, static_cast<uint32_t>(BubbleGame::gameConfig->generate_speed), 0,
                                      &Self::GenerateBubble, "BubbleGenerator.StartBubble");
}

void BubbleGenerator::StartFinalRush() {
  // FinalRushStep calls this on each frame of the rush; the check keeps that to one timer.
  if (m_Generating) return;
  m_Generating = true;
  m_GenerateTimer = TimerManager::Add(this, 0, 50, 0, &Self::FinalRush, "BubbleGenerator.StartFinalRush");
}

void BubbleGenerator::StopBubble() {
  // The exchange makes a repeated stop do nothing, so an old timer id is not removed twice.
  // Bubbles already out stay on the panel.
  if (!std::exchange(m_Generating, false)) return;
  TimerManager::Remove(m_GenerateTimer);
}

void BubbleGenerator::GenerateBubble(uint32_t) { Release(&Bubble::InitializeByConfig); }

void BubbleGenerator::FinalRush(uint32_t) { Release(&Bubble::InitializeFinalRush); }

// The order matters: Initialize measures the panel, `kind` chooses the direction, and
// InitializePosition needs both.
void BubbleGenerator::Release(void (Bubble::*kind)()) {
  const Ptr<Bubble> bubble = GetBubble();
  if (!bubble) return;
  bubble->Initialize(gameControl);
  (bubble.Get()->*kind)();
  bubble->InitializePosition();
}

Ptr<Bubble> BubbleGenerator::GetBubble() {
  Ptr<Bubble> bubble;
  // The pool holds weak references, so bubbles destroyed since they were stored come out null and
  // are dropped. The latest one stored is reused first.
  while (!bubble && !m_BubblePool.empty()) {
    bubble = m_BubblePool.back();
    m_BubblePool.pop_back();
  }
  if (!bubble) {
    if (!bubbleTemplate) return nullptr;
    // Made as a child of the generator's object, which is where ClearBubble looks for bubbles to
    // take back.
    const Ptr<SceneObject> copy = Instantiate(bubbleTemplate, Owner());
    bubble = copy->FindComponent<Bubble>();
    if (!bubble) return nullptr;
    bubble->SetGenerator(this);
  }
  bubble->Owner()->SetActive(true);
  return bubble;
}

void BubbleGenerator::ReclaimBubble(Ptr<Bubble> bubbleToRecycle) {
  if (!bubbleToRecycle) return;
  // A bubble stored twice would be handed out twice and be moved to a new start while still in
  // play.
  if (std::ranges::none_of(m_BubblePool, [&](const Weak<Bubble>& each) { return Same(each, bubbleToRecycle); })) {
    m_BubblePool.emplace_back(bubbleToRecycle);
  }
  bubbleToRecycle->Owner()->SetActive(false);
}

void BubbleGenerator::ClearBubble() {
  const auto children = Owner()->Children();
  // Going backwards pools the first child last, so GetBubble hands it out first. Inactive children
  // are skipped because they are not in play.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (!(*child)->ActiveSelf()) continue;
    if (const Ptr<Bubble> bubble = (*child)->FindComponent<Bubble>()) ReclaimBubble(bubble);
  }
}

void BubbleGame::OnCreated() {
  // Kept because CountDown overwrites the text's alpha on each frame and needs the untouched
  // colour to start from.
  if (countDownText) m_OriginTextColor = countDownText->Color();
}

// Sets the board back to its idle state, on enabling and again at GameStart. The config row is
// looked up each time, so a changed id takes effect with the next round; without an id, row 0 is
// asked for.
void BubbleGame::Initialize() {
  m_Playing = false;
  SetFlag(showResultPanel, true);
  SetFlag(showScorePanel, false);
  if (countDownText) countDownText->Owner()->SetActive(false);
  const Ptr<Int64> tid = gameConfigTid ? As<Int64>(gameConfigTid->Value()) : nullptr;
  gameConfig = BubbleGameConfigTable::Get(tid ? tid->Value() : 0);
  m_Score = 0;
  m_TimeCounter = gameConfig ? gameConfig->game_time * 1000 : 0;
  if (progressControl) progressControl->ResetProcess();
  ShowStar(0);
}

void BubbleGame::GameStart() {
  // m_Playing turns true only when the countdown ends and stays true through the final rush. A
  // start during the countdown therefore restarts it, while one during play is ignored.
  if (m_Playing) return;
  Initialize();
  SetFlag(showResultPanel, false);
  if (progressControl) progressControl->ResetProcess();
  StartCountDown();
}

void BubbleGame::StartCountDown() {
  m_CountDownStart = true;
  m_CountDownTimer = 0;
}

void BubbleGame::StartFinalRush() {
  m_FinalRushStart = true;
  m_FinalRushTimer = 0;
}

void BubbleGame::OnUpdate() {
  if (m_CountDownStart) CountDown();
  if (m_FinalRushStart) FinalRushStep();
}

// Leaves the first second empty, shows 3, 2 and 1 from seconds 1, 2 and 3, the start word from
// second 4, and begins play at 5. `second` stays -1 when there is no text to animate.
void BubbleGame::CountDown() {
  const float t = m_CountDownTimer;
  int32_t second = -1;
  if (t >= 5) {
    if (countDownText) countDownText->Owner()->SetActive(false);
    m_CountDownStart = false;
    if (generator) generator->StartBubble();
    m_GameTimer = TimerManager::Add(this, 0, 1000, 0, &Self::GameTimer, "BubbleGame.CountDownTick");
    m_Playing = true;
  } else if (t >= 4) {
    second = 4;
    const Ptr<Boolean> scoreShown = showScorePanel ? As<Boolean>(showScorePanel->Value()) : nullptr;
    // This branch runs on each frame of its second; the panel's own flag, set below, keeps the
    // reset to the first of them.
    if (!scoreShown || !scoreShown->Value()) {
      m_TimeCounter = gameConfig ? gameConfig->game_time * 1000 : 0;
      UpdateTimeText();
      m_Score = 0;
      UpdateScoreText();
      SetFlag(showScorePanel, true);
    }
    const Ptr<String> word = startText ? As<String>(startText->Value()) : nullptr;
    if (countDownText) countDownText->SetText(word ? word->Value() : std::string());
  } else if (t >= 1) {
    second = static_cast<int32_t>(t);
    if (countDownText) {
      countDownText->Owner()->SetActive(true);
      countDownText->SetText(static_cast<int64_t>(4 - second));
    }
  }
  if (second > 0 && countDownText) {
    // The text grows and fades anew each second. At t = 2.5 the ease is about 0.71, so alpha falls
    // to about 0.29 of the original and the scale is about 1.35.
    const float ease = EaseOut(t - static_cast<float>(second));
    Rgba color = m_OriginTextColor;
    color.a *= 1 - ease;
    countDownText->SetColor(color);
    const float scale = 1 + 0.5f * ease;
    countDownText->GetTransform()->SetLocalScale({scale, scale, scale});
  }
  m_CountDownTimer += Frame::Delta();
}

void BubbleGame::GameTimer(uint32_t) {
  m_TimeCounter -= 1000;
  UpdateTimeText();
  // The clock starts at game_time * 1000, so a game_time of 30 ends on the thirtieth tick.
  if (m_TimeCounter < 1) GameOver();
}

void BubbleGame::StopTimer() {
  // An id of 0 means no clock is running; it is cleared as the timer is removed, so a second call
  // does nothing.
  if (m_GameTimer != 0) TimerManager::Remove(std::exchange(m_GameTimer, 0));
}

void BubbleGame::GameOver() {
  if (!m_Playing) return;
  SetFlag(showScorePanel, false);
  StopTimer();
  SetFlag(studyCostStatus, false);
  // Must come before the rush: the generator refuses to start it while its flag is set. m_Playing
  // stays true until FinalRushStep ends the round.
  if (generator) generator->StopBubble();
  StartFinalRush();
}

// Lets two seconds pass without new bubbles, runs the rush for two more, then closes the round.
void BubbleGame::FinalRushStep() {
  const float t = m_FinalRushTimer;
  if (t >= 4) {
    if (generator) generator->StopBubble();
    m_FinalRushStart = false;
    SetFlag(showResultPanel, true);
    SetFlag(showScorePanel, true);
    m_Playing = false;
    // Written before gameEndStatus is set, so whatever reacts to that flag finds the final score
    // in place.
    if (const Ptr<Int64> result = resultScore ? As<Int64>(resultScore->Value()) : nullptr) result->SetValue(m_Score);
    SetFlag(gameEndStatus, true);
    ShowGameResultStar();
  } else if (t >= 2) {
    if (generator) generator->StartFinalRush();
  }
  m_FinalRushTimer += Frame::Delta();
}

// Ends a round at any stage without publishing a score. Clearing the three flags lets the next
// GameStart through and keeps a half-done countdown or rush from resuming.
void BubbleGame::OnDisabled() {
  m_Playing = m_CountDownStart = m_FinalRushStart = false;
  if (generator) {
    generator->StopBubble();
    generator->ClearBubble();
  }
  StopTimer();
  SetFlag(studyCostStatus, false);
  SetFlag(showResultPanel, true);
  SetFlag(showScorePanel, false);
}

void BubbleGame::AddScore(int64_t points) {
  // Points may be negative, but the total stops at 0: a score of 5 with -8 points becomes 0.
  m_Score = std::max<int64_t>(0, m_Score + points);
  UpdateScoreText();
  if (progressControl) progressControl->ProgressIncreased(m_Score);
}

void BubbleGame::ShowStar(int32_t starCount) {
  const Weak<SceneObject>* stars[] = {&starOne, &starTwo, &starThree};
  for (int32_t i = 0; i < 3; ++i) {
    if (*stars[i]) (*stars[i])->SetActive(starCount >= i + 1);
  }
}

void BubbleGame::ShowGameResultStar() {
  if (!gameConfig) return ShowStar(0);
  const BubbleGameConfigTable& config = *gameConfig;
  // Checked from the highest threshold down, so they must rise from ok to great. With 100, 200 and
  // 300, a score of 250 gives two stars.
  ShowStar(m_Score >= config.great_score ? 3 : m_Score >= config.good_score ? 2 : m_Score >= config.ok_score ? 1 : 0);
}

void BubbleGame::UpdateTimeText() {
  if (timeText) timeText->SetText(m_TimeCounter / 1000);
}

void BubbleGame::UpdateScoreText() {
  if (scoreText) scoreText->SetText(m_Score);
}

void BubbleShake::OnCreated() {
  const Ptr<RectTransform> own = RectTransform::Of(Owner());
  m_ShakeRadius = own ? own->LocalRect().width * 0.015f : 0;
}

void BubbleShake::OnUpdate() {
  const auto t = static_cast<float>(Frame::Time());
  // Written as an absolute local position, so the object circles its parent's origin and loses any
  // offset of its own. At 8 radians a second one circle takes about 0.79 s; a width of 200 gives a
  // radius of 3.
  GetTransform()->SetLocalPosition({m_ShakeRadius * std::cos(8 * t), m_ShakeRadius * std::sin(8 * t), 0});
}

DESCRIBE(ProgressBarControl, "Project.UI.BubbleGame").Field(FIELD(progressBarSlider));
DESCRIBE(Bubble, "Project.UI.BubbleGame")
    .Field(FIELD(fadeTime))
    .Field(FIELD(gameControl))
    .Field(FIELD(normalBubble))
    .Field(FIELD(clickedBubble))
    .Field(FIELD(outerSprite))
    .Field(FIELD(innerSprite))
    .Field(FIELD(clickedSprite));
DESCRIBE(BubbleGenerator, "Project.UI.BubbleGame").Field(FIELD(gameControl)).Field(FIELD(bubbleTemplate));
DESCRIBE(BubbleGame, "Project.UI.BubbleGame")
    .Relied(FIELD(gameConfigTid))
    .Relied(FIELD(gameEndStatus))
    .Relied(FIELD(resultScore))
    .Relied(FIELD(studyCostStatus))
    .Relied(FIELD(showResultPanel))
    .Relied(FIELD(showScorePanel))
    .Field(FIELD(generator))
    .Field(FIELD(scoreText))
    .Field(FIELD(timeText))
    .Field(FIELD(progressControl))
    .Field(FIELD(starOne))
    .Field(FIELD(starTwo))
    .Field(FIELD(starThree))
    .Field(FIELD(countDownText))
    .Relied(FIELD(startText));
DESCRIBE(GameControl, "Project.UI.BubbleGame").Field(FIELD(game));
DESCRIBE(BubbleShake, "Project.UI.BubbleGame");

}  // namespace project
