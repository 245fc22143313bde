#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Reports how its dialog was closed: with the result that was set since it opened, or else with Cancel.
class MessageBox : public Component {
  REFLECTED(MessageBox);

 public:
  enum class MessageBoxResult : int32_t { Yes, No, Cancel };

  void SetResult(MessageBoxResult result) { m_Result = result; }

  Event<MessageBoxResult> OnClose;

 private:
  void OnEnabled() override { m_Result = MessageBoxResult::Cancel; }
  void OnDisabled() override { OnClose(m_Result); }

  MessageBoxResult m_Result = MessageBoxResult::Cancel;
};

}  // namespace project
