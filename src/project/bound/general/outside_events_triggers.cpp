// Triggers of events from outside the binding layer: a message box closing, and the renderer that opens the box.
#include "binding/base/data_consumer.h"
#include "binding/provider/general/reference.h"
#include "forms/form/form_manager.h"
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
  // Only the trigger's own switch counts: a box may be handed to a trigger whose object is not active yet.
  if (!Enabled()) return;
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

}  // namespace project
