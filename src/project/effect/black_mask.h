// A full-screen fade to black that hides what the game changes, runs a list of effects while black, and fades back.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/form.h"
#include "display/ui/graphic.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Whoever starts a black-mask sequence; told when it has faded out.
class IBlackMaskTrigger {
 public:
  virtual ~IBlackMaskTrigger() = default;
  virtual void OnBlackMaskOver() = 0;
};

/// One step run while the screen is black. It says itself when its work is done.
class BlackMaskEffectBase : public Component {
  REFLECTED(BlackMaskEffectBase);

 public:
  bool Finished() const { return m_Finished; }
  void SetFinished(bool finished) { m_Finished = finished; }
  void Invoke() { Execute(); }
  void ResetState() { m_Finished = false; }
  virtual void Execute() = 0;

 private:
  bool m_Finished = false;
};

/// The one manager, in the UI scene. Main thread; times are milliseconds of game time.
class BlackMaskManager : public Component {
  REFLECTED(BlackMaskManager);

 public:
  using Effects = std::vector<Weak<BlackMaskEffectBase>>;

  Weak<Graphic> targetGraphic;
  Rgba blackColor{0, 0, 0, 1};
  Rgba transparentColor{0, 0, 0, 0};
  float fadeInTime = 1000;
  float fadeOutTime = 1000;

  /// A destroyed manager counts as absent.
  static Ptr<BlackMaskManager> Instance() { return s_Instance; }
  static inline Event<> BlackMaskStart, BlackMaskOver;

  /// False for a null trigger, or while another one runs (logged unless quiet).
  bool StartBlackMask(IBlackMaskTrigger* trigger, Effects effects, bool forever, bool quiet);
  bool StartBlackMask(IBlackMaskTrigger* trigger, Effects effects, float customFadeInTime, float customFadeOutTime,
                      bool forever, bool quiet);
  /// Lets a forever sequence fade out; nothing otherwise.
  void EndBlackMask();
  /// Drops the sequence that runs, at once and with no fade: the screen is clear and takes no touch, and neither the
  /// trigger nor an effect is told that it finished. Nothing without one.
  void Lift();

  bool Running() const { return m_Trigger != nullptr; }
  bool InEffect() const { return m_InEffect; }

  /// While any component is on the list, the mask holds where it is and restarts its fade once the list empties.
  void AddToPreventList(Ptr<Component> component) { m_PreventShowComponentList.Add(component); }
  void RemoveFromPreventList(Ptr<Component> component) { m_PreventShowComponentList.Remove(component); }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnUpdate() override;

 private:
  bool Begin(IBlackMaskTrigger* trigger, Effects effects, bool forever, bool quiet);
  static float Now();
  /// The fraction of the fade that has passed, or 1 for a fade of no time (after setting `to`).
  float Fade(float duration, Rgba from, Rgba to);
  void Over();
  /// Ends the sequence's state and hands back its effects.
  Effects Forget();

  static inline Weak<BlackMaskManager> s_Instance;

  IBlackMaskTrigger* m_Trigger = nullptr;
  /// Keeps a component trigger alive to be told; a plain one must outlive its sequence.
  Weak<Component> m_TriggerOwner;
  Effects m_Effects;
  float m_StartTime = -1;
  bool m_PlayFadeIn = false;
  bool m_Forever = false;
  bool m_InEffect = false;
  float m_CustomFadeInTime = -1;
  float m_CustomFadeOutTime = -1;
  OrderedSet<Weak<Component>> m_PreventShowComponentList;
};

/// Completes one scene logic through its counter.
class BlackMaskEffectFinishSceneLogic : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectFinishSceneLogic);

 public:
  int64_t sceneLogicTid = 0;
  void Execute() override;
};

/// Completes several scene logics; finished once each has been reported.
class BlackMaskEffectFinishSceneLogicMultiple : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectFinishSceneLogicMultiple);

 public:
  std::vector<int64_t> sceneLogicTids;
  void Execute() override;

 private:
  void OnReported(bool success);
  size_t m_SuccessCount = 0;
};

class BlackMaskEffectOverTask : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectOverTask);

 public:
  int64_t taskTid = 0;
  void Execute() override;

 private:
  void OnOver(bool success);
};

class BlackMaskEffectOverTaskMultiple : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectOverTaskMultiple);

 public:
  std::vector<int64_t> taskTid;
  void Execute() override;

 private:
  void OnOver(bool success);
};

/// Opens a form and is finished when the form it opened closes.
class BlackMaskEffectOpenForm : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectOpenForm);

 public:
  /// The form asset's GUID.
  std::string formName;
  Weak<binding::DRFormOpen> formOpenHandler;
  void Execute() override;
  const std::string& FormName() const { return m_FormName; }

 protected:
  void OnEnabled() override;
  void OnDestroyed() override;

 private:
  void OnFormClose(Ptr<Form> form);
  std::string m_FormName;
  bool m_isOpenByThis = false;
  Subscription m_FormClose;
};

/// The same, for a form that runs a forced talk.
class BlackMaskEffectOpenForceTalk : public BlackMaskEffectOpenForm {
  REFLECTED(BlackMaskEffectOpenForceTalk);
};

class BlackMaskEffectSetSpritePosition : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectSetSpritePosition);

 public:
  Weak<Transform> targetTransform;
  Vec3 targetPosition;
  void Execute() override;
};

/// Moves the player sprite by `offset`.
class BlackMaskEffectSetSpritePositionOffset : public BlackMaskEffectBase {
  REFLECTED(BlackMaskEffectSetSpritePositionOffset);

 public:
  Vec3 offset;
  void Execute() override;
};

/// While enabled, holds back story points and the black mask.
class BlackMaskPrevent : public Component {
  REFLECTED(BlackMaskPrevent);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// Runs its effects behind the black mask when it fires.
class DRBlackMaskTrigger : public binding::DataRenderer, public IBlackMaskTrigger {
  REFLECTED(DRBlackMaskTrigger);

 public:
  std::vector<Weak<BlackMaskEffectBase>> m_Effect;
  /// Pulsed (false, then true) when the sequence is over.
  Weak<DPStorageForBool> m_OverStateStorage;
  /// Milliseconds; -1 takes the manager's.
  float fadeInTime = -1;
  float fadeOutTime = -1;

  void OnBlackMaskOver() override;

 protected:
  void Execute() override;
};

}  // namespace project
