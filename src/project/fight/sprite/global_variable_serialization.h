#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Names the global variables that keep where characters were met, the elite monsters in a fight and the sprite the
/// player interacts with. The first one created is the one in use, until it is destroyed.
class GlobalVariableSerialization : public Component {
  REFLECTED(GlobalVariableSerialization);

 public:
  static Ptr<GlobalVariableSerialization> Instance() { return s_Instance; }

  int64_t npcMeetIslandListMap = 0;
  int64_t monsterEliteFightingUidList = 0;
  int64_t spriteUidInInteract = 0;

 protected:
  void OnCreated() override {
    if (!s_Instance) s_Instance = this;
  }
  void OnDestroyed() override {
    if (Same(s_Instance, this)) s_Instance = nullptr;
  }

 private:
  static inline Weak<GlobalVariableSerialization> s_Instance;
};

}  // namespace project
