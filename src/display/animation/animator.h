#pragma once

#include "display/animation/animator_controller.h"
#include "display/animation/layer_player.h"
#include "display/animation/stepped.h"
#include "display/common.h"

namespace display {

/// Runs a controller on its object, once a frame between updates and late updates. See docs/engine/animation.md.
///
/// Disabling it only holds it still. Deactivating its object starts it over, parameters included, and tells no
/// behaviour. States change, and behaviours and events are called, only inside an update.
class Animator : public Component, private Stepped {
  REFLECTED(Animator);

 public:
  static constexpr int kAnyLayer = -1;

  /// Multiplies the passing of time. Below 0 counts as 0.
  float speed = 1;

  const Ref<AnimatorController>& Controller() const { return m_Controller; }
  /// Another controller starts from its beginning.
  void SetController(Ref<AnimatorController> controller);
  /// Whether it has a controller, and has been enabled, rebound or updated since its object became active.
  bool IsInitialized() const { return m_Initialized; }

  // A parameter that the controller lacks, or has with another type, reads as zero and ignores writes.
  // Triggers can also be read and written as bools.

  std::span<const AnimatorParameter> Parameters() const;
  float GetFloat(AnimatorName name) const;
  int32_t GetInt(AnimatorName name) const;
  bool GetBool(AnimatorName name) const;
  void SetFloat(AnimatorName name, float value);
  void SetInt(AnimatorName name, int32_t value);
  void SetBool(AnimatorName name, bool value);
  /// It stays set until a transition uses it.
  void SetTrigger(AnimatorName name);
  void ResetTrigger(AnimatorName name);

  // A layer that the controller lacks has no weight, no state and no clips.

  int LayerCount() const { return static_cast<int>(m_Layers.size()); }
  float LayerWeight(int layer) const { return HasLayer(layer) ? m_Layers[layer].weight : 0; }
  void SetLayerWeight(int layer, float weight);
  /// During a fade, the state that is being faded to.
  AnimatorState CurrentState(int layer = 0) const;
  /// That state's clip, if it has one.
  Ptr<AnimationClip> CurrentClip(int layer = 0) const;
  /// The same, and the clips that are fading out.
  std::vector<Ptr<AnimationClip>> PlayingClips(int layer = 0) const;

  /// Enters the state at the next update, without a fade, even if it is the current one. A name or path that the layer
  /// lacks is logged as a warning.
  void Play(AnimatorName state, int layer = kAnyLayer, float normalizedTime = 0);
  /// Updates now, enabled or not, unless the object is inactive. Behaviours and events may call it too.
  void Update(float seconds = 0);
  /// Gives the animated fields their own values back and starts over. Animated objects are looked for anew.
  void Rebind();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override { StartOver(); }
  void OnFieldsChanged() override;

 private:
  using Node = AnimatorController::Node;

  /// A call that is owed to a behaviour, or else an event of a clip.
  struct Notice {
    enum class Kind { StateExit, MachineExit, MachineEnter, StateEnter, Event };

    Kind kind;
    Ref<StateBehaviour> behaviour;
    /// Of a machine, only the path hash.
    AnimatorState state;
    int layer = 0;
    Ref<ClipCue> cue;
  };

  bool StaysInPhase() override;
  void StepFrame() override;

  bool IsOnActiveObject() const { return Owner() && Owner()->IsActive(); }
  bool HasLayer(int layer) const { return layer >= 0 && layer < LayerCount(); }
  std::optional<size_t> FindParameter(AnimatorName name, AnimatorParameter::Type type) const;
  double ReadParameter(AnimatorName name, AnimatorParameter::Type type) const;
  void WriteParameter(AnimatorName name, AnimatorParameter::Type type, double value);

  void Initialize();
  void StartOver();

  // Those that return a bool give false when a handler has started the animator over: the update must end there.

  bool UpdateLayer(int layer, double seconds);
  bool Settle(int layer);
  bool SpendMove();
  void Move(int layer, LayerPlayer::Position to, float fade);
  void AnnounceExit(int layer, const LayerPlayer::Position& from, const Node& to);
  void AnnounceEntry(int layer, const Node* from);
  void AnnounceMachineEntries(const Node& machine, const Node* from);
  void Announce(Notice::Kind kind, const Node& carrier, const AnimatorState& state, int layer = 0);
  bool DeliverNotices();
  void Deliver(const Notice& notice);

  Ref<AnimatorController> m_Controller;

  /// The controller that what follows was made for.
  Ref<AnimatorController> m_Adopted;
  std::vector<Ref<StateBehaviour>> m_Behaviours;
  std::vector<double> m_Values;
  std::vector<LayerPlayer> m_Layers;
  ClipBlender m_Blender;
  bool m_Initialized = false;

  /// One queue for nested updates too, so that handlers hear of things in the order in which they happened.
  std::vector<Notice> m_Notices;
  size_t m_NextNotice = 0;
  std::vector<Ref<ClipCue>> m_DueCues;
  uint32_t m_Restarts = 0;
  int m_UpdateDepth = 0;
  /// Changes of state and nested updates that the outermost update may still make.
  int m_MovesLeft = 0;
  bool m_LoopReported = false;
};

}  // namespace display
