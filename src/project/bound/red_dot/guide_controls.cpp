// The guide's controls, which take their node's parameter from the editor. In a folder of their own, since the
// characters' header brings the behaviour trees' names.
#include "project/bound/red_dot/red_dot_control.h"
#include "project/bound/red_dot/tasks.h"
// Last: its names would hide others in the headers above.
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// A guide control: it binds at once to the node of a serialized parameter, and while that node shows a dot, follows an
/// optional enabling flag (none counts as true).
template <class Node>
class RedDotGuideControl : public RedDotControlDRBase<Node> {
 protected:
  using State = IRedDot::State;

  virtual Tid Parameter() const = 0;

  Ptr<Node> GetRedDot() override { return Node::Get(Parameter()); }

  void OnRedDotStateChange(State state) override {
    if (state != State::None && dpEnable) {
      if (!m_RegistedChangeEvent) {
        this->RegisterChangeEvent(dpEnable.Value());
        this->Follow(dpEnable.Provider());
        m_RegistedChangeEvent = true;
      }
      const Ptr<Boolean> enabled = dpEnable.Value();
      if (!enabled || !enabled->Value()) state = State::None;
    } else if (state == State::None && m_RegistedChangeEvent) {
      this->UnRegisterChangeEvent();
      if (const Ptr<DataProvider> provider = dpEnable.Provider()) provider->UnRegisterDoInitialize(this);
      m_RegistedChangeEvent = false;
    }
    RedDotControlDRBase<Node>::OnRedDotStateChange(state);
  }
  void OnValueChange() override { ShowAgain(); }
  // The flag is no provider of the node: while it is rebuilt the dot stays as it is, and its new value shows it again.
  void ReInitializing(Ptr<DataProvider> sourceProvider) override {
    if (Same(sourceProvider, dpEnable.Provider())) return;
    RedDotControlDRBase<Node>::ReInitializing(sourceProvider);
  }
  /// Both kinds take up the rebuilt provider's new flag: one left on the old flag would never hear the dot switched on
  /// or off again.
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override {
    if (m_RegistedChangeEvent && dpEnable) this->RegisterChangeEvent(dpEnable.Value());
    ShowAgain();
  }
  void Dispose() override { m_RegistedChangeEvent = false; }

  void ShowAgain() { OnRedDotStateChange(this->BoundState()); }

  Input<Boolean> dpEnable;
  bool m_RegistedChangeEvent = false;
};

/// The guide's pointer at a character.
class RDCGuideTaskReddotSpriteMatched : public RedDotGuideControl<RedDotGuideTaskReddotSpriteMatched> {
  REFLECTED(RDCGuideTaskReddotSpriteMatched);

  /// When assigned, its character is the one meant, and spriteTid is ignored.
  Weak<SpriteAlive> sprite;
  int64_t spriteTid = 0;

  Tid Parameter() const override { return sprite ? sprite->spriteId : spriteTid; }
};
DESCRIBE(RDCGuideTaskReddotSpriteMatched, "Project.RedDot")
    .Field(FIELD(sprite))
    .Field(FIELD(spriteTid))
    .Field(FIELD(dpEnable));

/// A guide category.
class RDCGuideTaskTypeActivated : public RedDotGuideControl<RedDotGuideTaskTypeActivated> {
  REFLECTED(RDCGuideTaskTypeActivated);

  int64_t taskTypeTid = 0;

  Tid Parameter() const override { return taskTypeTid; }
};
DESCRIBE(RDCGuideTaskTypeActivated, "Project.RedDot").Field(FIELD(taskTypeTid)).Field(FIELD(dpEnable));

}  // namespace project
