// The time machine's animations, played as its states change.
#include "binding/base/data_consumer.h"
#include "project/base/global_variable.h"
#include "project/common.h"

namespace project {
/// Plays the time machine's retrieval, take and give-back animations as its states change, holds a global flag while
/// one plays, and runs the after-take renderers when the animation says it is over.
class RTLoanMachineAnimation : public RendererTrigger {
  REFLECTED(RTLoanMachineAnimation);

  int64_t variableId = 0;
  Input<Boolean> chooseStateDataProvider;
  Input<Boolean> loanStateDataProvider;
  Input<Boolean> overStateStorage;
  Weak<DataRenderer> drDoChoose;
  Weak<DataRenderer> drDoLoan;
  Weak<DataRenderer> drDoRepaid;
  std::vector<Weak<DataRenderer>> drOnOver;

  void Initialize() override { Watch(chooseStateDataProvider, loanStateDataProvider, overStateStorage); }

  void OnEachValueChange(const ValueChange& change) override {
    const bool value = change.value.boolValue();
    if (Same(change.obj, chooseStateDataProvider.Value())) {
      if (!value) return;
      Run(drDoChoose);
      SetPlaying(true);
    } else if (Same(change.obj, loanStateDataProvider.Value())) {
      Run(value ? drDoLoan : drDoRepaid);
      SetPlaying(true);
    } else if (Same(change.obj, overStateStorage.Value()) && value) {
      SetPlaying(false);
      if (!*loanStateDataProvider) return;
      for (const Weak<DataRenderer>& renderer : drOnOver) Run(renderer);
    }
  }

  static void Run(const Weak<DataRenderer>& renderer) {
    if (renderer) renderer->Do();
  }
  void SetPlaying(bool playing) const {
    if (const Ref<Boolean> flag = As<Boolean>(GlobalVariable::GetVariable(variableId))) flag->SetValue(playing);
  }
};

DESCRIBE(RTLoanMachineAnimation, "Project.RendererTrigger")
    .Field(FIELD(variableId), "全局变量-动画进行中", GlobalVariableIdAttribute{})
    .Relied(FIELD(chooseStateDataProvider), "检索状态")
    .Relied(FIELD(loanStateDataProvider), "拿取状态")
    .Relied(FIELD(overStateStorage), "动画播放完成")
    .Field(FIELD(drDoChoose), "数据渲染器-检索动画")
    .Field(FIELD(drDoLoan), "数据渲染器-拿取动画")
    .Field(FIELD(drDoRepaid), "数据渲染器-拿取动画")
    .Field(FIELD(drOnOver), "数据渲染器-拿去结束后处理");

}  // namespace project
