// States of the guide, the black mask, a form's open effect and the extraction mini-game, as the screens show them.
#include "forms/form/form_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/guide/guide_resident_manager.h"
#include "project/bound/shell/service_mirror.h"
#include "project/common.h"
#include "project/effect/black_mask.h"
#include "project/effect/form_effect_for_open.h"
#include "project/mini_game/mini_game_for_extraction_work_table.h"

namespace project {

using DPGuideManagerReferenceIsNull =
    ServiceMirror<Boolean, [] { return GuideManager::Reference() < 0; },
                  [](auto& mirror) { mirror.RefreshOn(GuideManager::OnReferenceChanged); }>;

ON_LOAD(GuideMirrors) {
  DescribeAs<DPGuideManagerReferenceIsNull>("Project.Tarnwick.DataProvider.DPGuideManagerReferenceIsNull")
      .Menu("数据提供器/ 指引-指引唯一标识为空");
}

namespace {

/// A resident guide's id is its variable's with the top bit inverted.
int64_t ResidentGuideOf(int64_t variableId) {
  return static_cast<int64_t>(static_cast<uint64_t>(variableId) ^ GuideManager::kGuideTidFlip);
}

/// A form in the default band, or one that closes with its scene, not below the default layer and shown.
bool AnyBlockingForm() {
  return std::ranges::any_of(FormManager::AllForms(), [](Ptr<Form> form) {
    const bool inBand = form->Layer() / 1000 == FormManager::DefaultLayer / 1000 || form->CloseOnSceneChange();
    return inBand && form->Layer() >= FormManager::DefaultLayer && form->IsVisible();
  });
}

}  // namespace

/// Whether the resident guide of the variable has fired: true at once when it fired before, which takes that firing;
/// a pulse each time it fires afterwards.
class DPGuideResidentState : public DataProviderOf<Boolean> {
  REFLECTED(DPGuideResidentState);

  int64_t variableId = 0;

  Ref<Object> Initialize() override {
    const bool fired = GuideResidentManager::TriggeredGuideId == ResidentGuideOf(variableId);
    if (fired) GuideResidentManager::TriggeredGuideId = 0;
    Listen(GuideResidentManager::TriggerEvent, [this](int64_t guideId) {
      if (guideId != ResidentGuideOf(variableId)) return;
      Publish(false);
      Publish(true);
    });
    return Boolean::New(fired);
  }
};
DESCRIBE(DPGuideResidentState, kShellProviders)
    .Menu("数据提供器/ 指引-驻留指引触发状态")
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

/// Whether a guide's flag may show: its variable is true and no form covers the game.
class DPGuideState : public ComputedProvider<Boolean> {
  REFLECTED(DPGuideState);

  int64_t variableId = 0;

  void Subscribe() override {
    Listen(FormManager::FormOpen, &Self::Refresh);
    Listen(FormManager::FormClose, &Self::Refresh);
    // A form opens with its canvas off and turns it on later: only then can it block.
    Listen(FormManager::FormShow, &Self::Refresh);
  }
  bool Compute() override {
    const Ptr<Boolean> flag = As<Boolean>(GlobalVariable::GetVariable(variableId));
    return ValueOf(flag ? Track(flag) : flag) && !AnyBlockingForm();
  }
};
DESCRIBE(DPGuideState, kShellProviders)
    .Menu("数据提供器/ 指引-指引完成状态")
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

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
DESCRIBE(DPBlackMaskIsRunning, kShellProviders);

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
DESCRIBE(DPFormEffectCompleted, kShellProviders).Field(FIELD(EffectComponent));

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
