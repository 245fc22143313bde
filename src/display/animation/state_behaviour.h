#pragma once

#include "display/common.h"

namespace display {

class Animator;

/// A state or a parameter, by name or by the hash of its name. For arguments only: it does not own the text.
struct AnimatorName {
  /// The same in every run and on every machine.
  static constexpr int32_t Hash(std::string_view name) {
    uint32_t hash = 2166136261;
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619;
    return static_cast<int32_t>(hash);
  }

  constexpr AnimatorName(int32_t hash) : hash(hash) {}
  constexpr AnimatorName(std::string_view name) : hash(Hash(name)), text(name) {}
  constexpr AnimatorName(const char* name) : AnimatorName(std::string_view(name)) {}
  AnimatorName(const std::string& name) : AnimatorName(std::string_view(name)) {}

  std::string ToString() const { return text.empty() ? std::to_string(hash) : std::string(text); }

  int32_t hash;
  std::string_view text;
};

/// A state as it stood at one moment. The default is no state, which has no name.
struct AnimatorState {
  /// By its own name ("Slash") or its whole path ("Base.Combat.Slash").
  bool Is(AnimatorName name) const { return pathHash != 0 && (name.hash == nameHash || name.hash == pathHash); }

  int32_t nameHash = 0;
  int32_t pathHash = 0;
  /// 1 is one pass through the clip; it grows on beyond that, looping or not. Without a length it counts seconds.
  float normalizedTime = 0;
  /// The seconds of one pass, at the state's own speed.
  float length = 0;
  bool loops = false;
};

/// Code on a state or a machine of a controller. Each animator works with its own copy of the authored fields.
/// One on a machine or a layer also hears of every state inside. A hook may do anything to the animator; what it
/// throws is logged. For their order, see docs/engine/animation.md.
class StateBehaviour : public PolymorphicRecord {
  REFLECTED(StateBehaviour);

 public:
  virtual void OnStateEnter(Animator& animator, const AnimatorState& state, int layer) {}
  /// The layer's current state is already the next one.
  virtual void OnStateExit(Animator& animator, const AnimatorState& state, int layer) {}
  /// Only for the sub-machine that carries the behaviour.
  virtual void OnMachineEnter(Animator& animator, int32_t pathHash) {}
  virtual void OnMachineExit(Animator& animator, int32_t pathHash) {}
};

}  // namespace display
