// The shapes that most nodes of the tree take.
#pragma once

#include "project/bound/red_dot/red_dot_data_manager.h"

namespace project {

/// A leaf of a persisted set. T gives `kShortName`, the preference key, and `static bool Exists(int64_t id)`. In a seen
/// set a recorded id has been looked at, and the dot shows while it is not recorded; in a new set the dot shows while
/// the id is recorded.
template <class T, bool kSeen, int64_t kLayer = 0>
class RedDotPersistedLeaf : public RedDotPlayerPrefDataBase<T> {
 public:
  int64_t LayerTid() const override { return kLayer; }
  void UpdateState() override {
    const bool recorded = RedDotPlayerPrefDataBase<T>::IsRecorded(this->param());
    this->SetState(recorded == kSeen ? IRedDot::State::None : IRedDot::State::Weak);
  }

 protected:
  bool Initialize() override { return T::Exists(this->param()); }
};

/// A leaf per id whose state is fixed by the id: T gives `static std::optional<IRedDot::State> StateOf(int64_t id)`,
/// none when the node does not exist.
template <class T, int64_t kLayer = 0>
class RedDotFixedLeaf : public RedDotNodeBaseById<T> {
 public:
  int64_t LayerTid() const override { return kLayer; }
  void UpdateState() override { this->SetState(m_Fixed); }

 protected:
  bool Initialize() override {
    const std::optional<IRedDot::State> state = T::StateOf(this->param());
    m_Fixed = state.value_or(IRedDot::State::None);
    return state.has_value();
  }

 private:
  IRedDot::State m_Fixed = IRedDot::State::None;
};

/// Whether a resource kind's row lists a resource type; false without a row.
bool ResourceHasType(Tid resourceTid, Tid resourceType);
/// The stack of a uid in a container or one of its children, when its row lists the type.
bool ResourceInContainerHasType(Uid resourceUid, Tid containerTid, Tid resourceType);

}  // namespace project
