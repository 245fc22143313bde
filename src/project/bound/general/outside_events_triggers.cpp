// Triggers of events from outside the binding layer: a message box closing (and the renderer that opens the box), and
// the time machine's animations.
#include "binding/base/data_consumer.h"
#include "binding/provider/general/reference.h"
#include "forms/form/form_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/general/message_box_result.h"
#include "project/common.h"

namespace project {
namespace {

void DoAll(std::span<const Weak<DataRenderer>> renderers) {
  for (const Weak<DataRenderer>& renderer : renderers) {
    if (renderer) renderer->Do();
  }
}

}  // namespace

void RTMessageBoxResultHandle::OnMessageBoxClose(Result result) {
  Unbind();
  if (!IsRunning()) return;
  if (result == Result::Yes) DoAll(drListForYes);
  if (result == Result::No) DoAll(drListForNo);
  if (result == Result::Cancel) DoAll(drListForCancel);
}

DESCRIBE(RTMessageBoxResultHandle, "Project.RendererTrigger")
    .Field(FIELD(drListForYes), "数据渲染器-Yes")
    .Field(FIELD(drListForNo), "数据渲染器-No")
    .Field(FIELD(drListForCancel), "数据渲染器-Cancel");

/// Opens a message box bound to the current data, and hands its answer to the trigger.
class DRShowMessageBoxForm : public DataRenderer {
  REFLECTED(DRShowMessageBoxForm);

  DataProviderReference::Reference formReference;
  Weak<RTMessageBoxResultHandle> rendererTrigger;

  void Execute() override {
    if (!rendererTrigger || formReference.template_.empty()) return;
    FormManager::Open(formReference.template_, FormManager::kOwnLayer, {}, {}, {this, &Self::Bind});
  }

  void Bind(Ptr<Form> form) {
    // The binding stays on the form, so that a cached form opened again binds in the same order.
    DataProviderReference::BindInputs(form->Owner(), formReference.dataProviders, Inactive::Include);
    if (const Ptr<MessageBox> box = form->FindComponent<MessageBox>(); box && rendererTrigger)
      rendererTrigger->SetMessageBox(box);
  }
};
DESCRIBE(DRShowMessageBoxForm, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(formReference))
    .Field(FIELD(rendererTrigger));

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
      DoAll({&drDoChoose, 1});
      SetPlaying(true);
    } else if (Same(change.obj, loanStateDataProvider.Value())) {
      DoAll({value ? &drDoLoan : &drDoRepaid, 1});
      SetPlaying(true);
    } else if (Same(change.obj, overStateStorage.Value()) && value) {
      SetPlaying(false);
      if (*loanStateDataProvider) DoAll(drOnOver);
    }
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
