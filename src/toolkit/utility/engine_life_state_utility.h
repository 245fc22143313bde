#pragma once

#include "engine/scene/scene_object.h"
#include "toolkit/common.h"

namespace toolkit {

/// For code that keeps an object inactive for a while: whether it has ever woken (IsAwake), and the state that it is to
/// get back.
class EngineLifeStateUtility : public Component {
  REFLECTED(EngineLifeStateUtility);

 public:
  bool IsStart() const { return m_IsStart; }
  bool IsDestroy() const { return m_IsDestroy; }

  bool active = false;

 private:
  void OnFirstFrame() override { m_IsStart = true; }
  void OnDestroyed() override { m_IsDestroy = true; }

  bool m_IsStart = false;
  bool m_IsDestroy = false;
};

}  // namespace toolkit
