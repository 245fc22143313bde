// States of the black mask, a form's open effect and the extraction mini-game, as the screens show them.
#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "project/effect/black_mask.h"
#include "project/effect/form_effect_for_open.h"
#include "project/mini_game/mini_game_for_extraction_work_table.h"

namespace project {

/// Whether a fade to black runs; none without the mask. One that runs already shows at its next start.
class DPBlackMaskIsRunning : public DataProviderOf<Boolean> {
  REFLECTED(DPBlackMaskIsRunning);

  Ref<Object> Initialize() override {
    if (!BlackMaskManager::Instance()) return nullptr;
    Listen(BlackMaskManager::BlackMaskStart, [this] {
      if (BlackMaskManager::Instance()) Publish(true);
    });
    Listen(BlackMaskManager::BlackMaskOver, [this] {
      if (BlackMaskManager::Instance()) Publish(false);
    });
    return Boolean::New(false);
  }
};
DESCRIBE(DPBlackMaskIsRunning, kProviderSpace);

/// Whether the form's open effect has completed; the effect is the first above it unless one is set.
class DPFormEffectCompleted : public DataProviderOf<Boolean> {
  REFLECTED(DPFormEffectCompleted);

  Weak<FormEffectForOpen> EffectComponent;

  Ref<Object> Initialize() override {
    if (!EffectComponent) EffectComponent = FindInParents<FormEffectForOpen>(Inactive::Include);
    if (!EffectComponent) return Boolean::New(false);
    if (EffectComponent->Completed()) return Boolean::New(true);
    Listen(EffectComponent->OnCompleteStateChanged, [this] {
      if (EffectComponent) Publish(EffectComponent->Completed());
    });
    return Boolean::New(false);
  }
};
DESCRIBE(DPFormEffectCompleted, kProviderSpace).Field(FIELD(EffectComponent));

/// One figure of the extraction mini-game, followed through its events; none without the game.
template <class T, auto kRead, auto kEvent>
class MiniGameFigure : public DataProviderOf<T> {
  REFLECTED(MiniGameFigure);

  Weak<MiniGameForExtractionWorkTable> miniGame;

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(miniGame), "小游戏组件"); }
  Ref<Object> Initialize() override {
    if (!miniGame) return nullptr;
    this->Listen((*miniGame).*kEvent, [this] {
      if (miniGame) this->Publish(kRead(*miniGame));
    });
    Ref<T> value = T::New();
    value->SetValue(kRead(*miniGame));
    return value;
  }
};

ON_LOAD(MiniGameFigures) {
  using Game = MiniGameForExtractionWorkTable;
  DescribeAs<
      MiniGameFigure<Double, [](const Game& game) { return double{game.config().speed}; }, &Game::OnConfigChanged>>(
      "Project.Tarnwick.DataProvider.DPMiniGameBeatMapSpeed")
      .Menu("数据提供器/ 小游戏/提炼小游戏-谱面速度");
  DescribeAs<MiniGameFigure<Int64, [](const Game& game) { return int64_t{game.currentPoint()}; },
                            &Game::OnCurrentPointChanged>>("Project.Tarnwick.DataProvider.DPMiniGameCurrentPoint")
      .Menu("数据提供器/ 小游戏/提炼小游戏-当前分数");
  DescribeAs<MiniGameFigure<Int64, [](const Game& game) { return int64_t{game.config().productPoint}; },
                            &Game::OnConfigChanged>>("Project.Tarnwick.DataProvider.DPMiniGameMaxPoint")
      .Menu("数据提供器/ 小游戏/提炼小游戏-最大分数");
}

}  // namespace project
