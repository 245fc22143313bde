// The form of a forced talk: opened once, and reported over when it closes.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/form.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "orvanta/utility/routine_utility.h"

namespace project {

/// Opens the form of a forced talk through its opener, waiting while someone else has it open, and pulses the over
/// flag when the form that it opened closes.
class DRTalkEnterForceTalk : public DataRenderer {
  REFLECTED(DRTalkEnterForceTalk);

  /// The form's asset id.
  std::string formName;
  Weak<DRFormOpen> formOpenHandler;
  Weak<DPStorageForBool> m_OverStateStorage;

  void OnCreated() override {
    DataRenderer::OnCreated();
    m_FormName = FormNameOfTemplate(formName);
    m_Subscriptions.push_back(FormManager::FormOpen.Subscribe(this, &Self::OnFormOpen));
    m_Subscriptions.push_back(FormManager::FormClose.Subscribe(this, &Self::OnFormClose));
  }
  void OnDestroyed() override {
    m_Subscriptions.clear();
    DataRenderer::OnDestroyed();
  }

  void Execute() override {
    if (m_isOpenByThis) return;
    if (m_FormState) {
      return RoutineUtility::DelayOneFrame(this, Action(this, &Self::Execute), "DRTalkEnterForceTalk.Execute");
    }
    if (const Ptr<DRFormOpen> opener = formOpenHandler) opener->Do();
    m_isOpenByThis = true;
  }

  void OnFormOpen(Ptr<Form> form) {
    if (form && form->Name() == m_FormName) m_FormState = true;
  }
  void OnFormClose(Ptr<Form> form) {
    if (!form || form->Name() != m_FormName) return;
    m_FormState = false;
    if (!std::exchange(m_isOpenByThis, false)) return;
    if (const Ptr<DPStorageForBool> over = m_OverStateStorage) {
      over->SetValue(false);
      over->SetValue(true);
    }
  }

  bool m_FormState = false;
  bool m_isOpenByThis = false;
  std::string m_FormName;
  std::vector<Subscription> m_Subscriptions;
};
DESCRIBE(DRTalkEnterForceTalk, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(formName), "界面")
    .Field(FIELD(formOpenHandler), "界面打开器")
    .Field(FIELD(m_OverStateStorage), "结束状态暂存器（输出）");

}  // namespace project
