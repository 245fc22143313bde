#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "project/ui/widgets/message_box.h"

namespace project {

/// Runs the renderers of a message box's result when it closes. The box is handed over by whoever opened it; each
/// binding serves one close.
class RTMessageBoxResultHandle : public RendererTrigger {
  REFLECTED(RTMessageBoxResultHandle);

 public:
  void SetMessageBox(Ptr<MessageBox> messageBox) {
    if (Same(messageBox, m_MessageBox)) return;
    m_Subscription = {};
    m_MessageBox = messageBox;
    if (messageBox) m_Subscription = messageBox->OnClose.Subscribe(this, &Self::OnMessageBoxClose);
  }

  std::vector<Weak<DataRenderer>> drListForYes;
  std::vector<Weak<DataRenderer>> drListForNo;
  std::vector<Weak<DataRenderer>> drListForCancel;

 private:
  using Result = MessageBox::MessageBoxResult;

  void Dispose() override { Unbind(); }
  void Unbind() {
    m_Subscription = {};
    m_MessageBox = nullptr;
  }

  void OnMessageBoxClose(Result result);

  Weak<MessageBox> m_MessageBox;
  Subscription m_Subscription;
};

}  // namespace project
