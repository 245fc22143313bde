#pragma once

#include "fight_scene/common.h"
#include "fight_scene/fight.h"

#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/asset/nodes_asset.h"
#include "orvanta/time/time.h"
#include "support/orvanta/runtime_fixture.h"

// Nodes that note what happens to them, and the fight's runtime, for the tests of the fights' parts.
namespace fight_scene {

using container::Ability;
using container::Buff;
using effect::FightEffect;

/// Notes what happens to it in a shared journal.
class ProbeEffect : public FightEffect, public IUpdate, public IAttack {
  REFLECTED(ProbeEffect);

 public:
  int power = 0;
  std::vector<Ref<Node>> links;
  Ref<ProbeEffect> next;
  /// A plain record on the way to a node, as paths may pass through one.
  struct Hold {
    RECORD(Hold);
    Ref<Node> node;
  };
  Hold hold;
  std::vector<Hold> holds;
  std::vector<std::string>* journal = nullptr;
  bool refuse = false;
  bool noteTries = false;
  /// Fires again while it fires, as an effect does that keeps the plain fire.
  bool refires = false;

  bool Fire(int64_t now) override {
    if (noteTries) Note("try");
    if (refuse || (!refires && !CanFire())) return false;
    return FightEffect::Fire(now);
  }
  void Update() override { Note("update"); }
  void AttackBegin(Ptr<fight_scene::Fight>) override { Note("begin"); }
  void AttackEnd(Ptr<fight_scene::Fight>) override {
    Note("end");
    Over();
  }

 protected:
  void Initialize() override {}
  void Dispose() override {}
  void Note(std::string_view what) {
    if (journal) journal->push_back(Format("{0}:{1}", what, id));
  }
};

/// Notes, besides, when it is attacked and when it lets its attacker go.
class AttackedProbe : public ProbeEffect, public IAttacked {
  REFLECTED(AttackedProbe);

 public:
  void AttackedBegin(Ptr<fight_scene::Fight>) override { Note("attacked"); }
  void AttackedEnd(Ptr<fight_scene::Fight>) override { Note("let go"); }
};

/// Notes, besides, the sub-state machines its animator enters and leaves.
class MachineProbe : public ProbeEffect, public IStateMachineInitialize {
  REFLECTED(MachineProbe);

 public:
  void OnStateMachineEnter(display::Animator&, int32_t hash) override { Note(Format("enter {0}", hash)); }
  void OnStateMachineExit(display::Animator&, int32_t hash) override { Note(Format("exit {0}", hash)); }
};

class MainEffect : public ProbeEffect {
  REFLECTED(MainEffect);

 public:
  bool IsMainEffect() const override { return true; }
};

class LastEffect : public ProbeEffect {
  REFLECTED(LastEffect);

 public:
  bool IsLast() const override { return true; }
};

class BeforeProbe : public ProbeEffect {
  REFLECTED(BeforeProbe);

 public:
  std::span<const TypeInfo* const> BeforeAt() const override {
    static const TypeInfo* const kTypes[] = {&TypeOf<ProbeEffect>()};
    return kTypes;
  }
};

class WaitingEffect : public ProbeEffect {
  REFLECTED(WaitingEffect);

 public:
  bool RequireWaitFire() const override { return true; }
  void Finish() { DoFireOver(); }
  using ProbeEffect::WaitFireState;
};

/// Tells of its fire within the call, and yet answers that it did not fire.
class HastyEffect : public WaitingEffect {
  REFLECTED(HastyEffect);

 public:
  bool Fire(int64_t now) override {
    FightEffect::Fire(now);
    Finish();
    return false;
  }
};

/// A waiting effect of which its ability awaits one fire only: the first of its kind to finish frees the others.
class OneOfAKindWait : public WaitingEffect {
  REFLECTED(OneOfAKindWait);

 public:
  bool RequireOnlyWaitOneFire() const override { return true; }
};

class UndoingEffect : public ProbeEffect {
  REFLECTED(UndoingEffect);

 protected:
  void UndoFire() override { Note("undo"); }
};

/// Always passes, and is told who attacks its fight.
class AttackedLimit : public limit::FightLimit, public IAttacked {
  REFLECTED(AttackedLimit);

 public:
  bool Check() override { return true; }
  void AttackedBegin(Ptr<fight_scene::Fight>) override {}
  void AttackedEnd(Ptr<fight_scene::Fight>) override {}
};

/// A wait that never opens.
class ClosedWait : public limit::FightLimitWait {
  REFLECTED(ClosedWait);

 public:
  bool Check() override { return false; }
};

/// A wait that holds while it is shut.
class GateWait : public limit::FightLimitWait {
  REFLECTED(GateWait);

 public:
  bool shut = true;
  bool Check() override { return !shut; }
};

template <class T>
Ref<T> NodeOf(uint32_t id, std::vector<std::string>* journal = nullptr) {
  auto node = Make<T>();
  node->id = id;
  if constexpr (std::is_base_of_v<ProbeEffect, T>) node->journal = journal;
  return node;
}

std::vector<uint32_t> Ids(const auto& nodes) {
  std::vector<uint32_t> ids;
  for (const auto& node : nodes) ids.push_back(node->id);
  return ids;
}

class FightTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    orvanta::Time::SetServerTime(1'000'000, 0);
  }
  int64_t Now() const { return orvanta::Time::NowMillisecond(); }

  std::vector<std::string> journal;
};

/// A fight with one ability of the given effects, attached and initialised.
Ref<Ability> Attach(Fight& fight, uint32_t id, std::vector<Ref<Node>> effects);
Ref<asset::AbilitiesAsset> ReadAbilities(std::string_view text);
/// A fight whose abilities come from an asset's text, initialised.
Ref<Fight> FightOf(orvanta::RuntimeTest& test, std::string_view text);

}  // namespace fight_scene
