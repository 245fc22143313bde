#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Names the form that the player gets when a login is abandoned. The last one to wake holds. Main thread.
class ReConnectForm : public Component {
  REFLECTED(ReConnectForm);

 public:
  /// Does nothing until one has woken.
  static void Open();
  static bool IsOpened();

  std::string template_;

 private:
  void OnCreated() override { s_Template = template_; }

  static inline std::string s_Template;
  /// Known once it has been opened.
  static inline std::string s_FormName;
};

}  // namespace project
