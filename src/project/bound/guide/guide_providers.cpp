// States of the guides, as the screens show them: whether one is under way, whether a resident guide has fired and
// whether a guide's flag may show.
#include "forms/form/form_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/general/service_mirror.h"
#include "project/bound/guide/guide_ids.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/guide/guide_resident_manager.h"
#include "project/common.h"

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
int64_t ResidentGuideOf(int64_t variableId) { return FlipGuideId(variableId); }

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
DESCRIBE(DPGuideResidentState, kProviderSpace)
    .Menu("数据提供器/ 指引-驻留指引触发状态")
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

/// Whether a guide's flag may show: its variable is true and no form covers the game.
class DPGuideState : public ComputedProvider<Boolean> {
  REFLECTED(DPGuideState);

  int64_t variableId = 0;

  void Subscribe() override {
    Listen(FormManager::FormOpen, &Self::OnForm);
    Listen(FormManager::FormClose, &Self::OnForm);
    // A form opens with its canvas off and turns it on later: only then can it block.
    Listen(FormManager::FormShow, &Self::OnForm);
  }
  /// While the variable is false, forms leave the value as it is, unassigned.
  void OnForm() {
    if (ValueOf(Flag())) Refresh();
  }
  bool Compute() override {
    const Ptr<Boolean> flag = Flag();
    return ValueOf(flag ? Track(flag) : flag) && !AnyBlockingForm();
  }
  Ptr<Boolean> Flag() const { return As<Boolean>(GlobalVariable::GetVariable(variableId)); }
};
DESCRIBE(DPGuideState, kProviderSpace)
    .Menu("数据提供器/ 指引-指引完成状态")
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{});

}  // namespace project
