// Effects that shape their container rather than act: a group under shared limits, and an effect that never ends.
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"

namespace fight_scene::effect {

/// Puts a group of effects under its own limits. The effects live, fire and end as members of its ability or buff;
/// each passes its limit test only while the container's limits pass.
class FightEffectContainer : public FightEffect {
  REFLECTED(FightEffectContainer);

 public:
  void AddChild(Nodes nodes) override {
    FightEffect::AddChild(nodes);
    Ptr<ParentNode> parent = Parent();
    if (!parent) return;
    for (const Ref<Node>& node : nodes) {
      auto effect = As<FightEffect>(node);
      if (!effect || parent->GetChild(effect->id)) continue;
      parent->AddChild(node);
      Gate(*effect);
    }
  }
  void DelChild(Nodes nodes) override {
    FightEffect::DelChild(nodes);
    Ptr<ParentNode> parent = Parent();
    if (!parent) return;
    for (const Ref<Node>& node : nodes) {
      auto effect = As<FightEffect>(node);
      if (!effect || !Same(parent->GetChild(effect->id), effect)) continue;
      parent->DelChild(node);
      effect->RemoveExternalLimits(this);
    }
  }
  using ParentNode::AddChild;
  using ParentNode::DelChild;

  bool OnEffectCheckLimit(Ptr<FightEffect>) { return CheckLimit(); }

 protected:
  // A copy of an ability carries no predicates: the copy's container gates its effects again here, by their ids.
  void Initialize() override {
    for (const Ref<FightEffect>& effect : Grouped()) {
      effect->RemoveExternalLimits(this);
      Gate(*effect);
    }
  }
  void Dispose() override {
    for (const Ref<FightEffect>& effect : Grouped()) effect->RemoveExternalLimits(this);
  }

 private:
  void Gate(FightEffect& effect) {
    effect.AddExternalLimit(this, [weak = Weak<FightEffectContainer>(this)](Ptr<FightEffect> gated) {
      Ref<FightEffectContainer> container = weak.Lock();
      return !container || container->OnEffectCheckLimit(gated);
    });
  }
  std::vector<Ref<FightEffect>> Grouped() const {
    std::vector<Ref<FightEffect>> effects;
    Ptr<ParentNode> parent = Parent();
    if (!parent) return effects;
    for (uint32_t childId : children)
      if (auto effect = As<FightEffect>(parent->GetChild(childId)); effect && effect.Get() != this)
        effects.emplace_back(effect);
    return effects;
  }
};

/// Keeps its ability alive: a main effect that ends only from outside.
class FightEffectForever : public FightEffect {
  REFLECTED(FightEffectForever);

 public:
  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    return FightEffect::Fire(nowTime);
  }
  bool IsMainEffect() const override { return true; }
};

DESCRIBE(FightEffectContainer, "Fight.Effect")
    .Menu("基础效果-效果容器")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability", "Fight.Container.Buff"}});
DESCRIBE(FightEffectForever, "Fight.Effect")
    .Menu("基础效果-永不结束")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace fight_scene::effect
