// The small fighting kinds, and the living kinds that add nothing.
#include "project/fight/sprite/sprite_fight_kinds.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/table/fight.schema.h"

namespace project {

namespace {

/// The list of elite monsters in a fight, when the scene names one.
Ptr<List<Int64>> EliteFightingList() {
  const Ptr<GlobalVariableSerialization> names = GlobalVariableSerialization::Instance();
  return names ? As<List<Int64>>(GlobalVariable::GetVariable(names->monsterEliteFightingUidList)) : nullptr;
}

}  // namespace

void SpriteMonsterElite::OnEnabled() {
  SpriteMonster::OnEnabled();
  if (const Ptr<List<Int64>> list = EliteFightingList()) list->AddItem(Int64::New(uidInScene));
}

void SpriteMonsterElite::OnDisabled() {
  SpriteMonster::OnDisabled();
  const Ptr<List<Int64>> list = EliteFightingList();
  if (!list) return;
  if (const int index = list->GetItemIndexByValue(Any(int64_t{uidInScene})); index >= 0) list->DelItem(index);
}

/// A resource point that is not drawn while it is dead.
class SpriteResourcePointForHide : public SpriteResourcePoint {
  REFLECTED(SpriteResourcePointForHide);

 public:
  void SetActive(bool state) override {
    SpriteResourcePoint::SetActive(state);
    SetRenderState(state);
  }
};

/// A trigger point; it comes back full.
class SpriteTrigger : public SpriteFightIntelligent {
  REFLECTED(SpriteTrigger);

 public:
  void SetActive(bool state) override {
    SpriteFightIntelligent::SetActive(state);
    if (state) RefillHp();
  }
};

/// A box: it outlives its death with collider and interaction, drawn or not as authored, and comes back full.
class SpriteBox : public SpriteFightIntelligent {
  REFLECTED(SpriteBox);

 public:
  int64_t boxId = 0;
  bool renderStateWhenDie = true;

  void SetActive(bool state) override {
    SpriteFightIntelligent::SetActive(state);
    if (state) {
      const Ref<fight_scene::Fight>& fight = Fight();
      if (!fight) return;
      const Ref<Int64> max = fight->Attr().MaxAttributeMap->GetItem(FightAttributeTypeCode::HP);
      fight->Attr().AttributeMap->SetItem(FightAttributeTypeCode::HP, max ? max->Value() : int64_t{0});
      return;
    }
    SetRenderState(renderStateWhenDie);
    SetVisible(renderStateWhenDie);
  }
  void SetVisible(bool state) override {
    SpriteFightIntelligent::SetVisible(state);
    if (state && GetAnimator()) RearmAnimatorParameters(*this);
  }

 protected:
  void OnCreated() override {
    ColliderStateIgnoreDeath = true;
    InteractionStateIgnoreDeath = true;
    SpriteFightIntelligent::OnCreated();
  }
};

/// A creature of the scene, with its FightSpriteTable row.
class SpriteSceneCreature : public SpriteAlive, public ISpriteDynamic {
  REFLECTED(SpriteSceneCreature);

 public:
  int64_t FightAttributeTid() const override {
    const auto row = FightSpriteTable::Get(spriteId);
    return row ? row->attribute : 0;
  }
};

class SpriteCreature : public SpriteAlive {
  REFLECTED(SpriteCreature);
};

class SpriteCreatureInteractive : public SpriteCreature {
  REFLECTED(SpriteCreatureInteractive);
};

class SpriteInteract : public SpriteAlive {
  REFLECTED(SpriteInteract);
};

class SpriteInteractDynamic : public SpriteInteract, public ISpriteDynamic {
  REFLECTED(SpriteInteractDynamic);
};

DESCRIBE(SpriteFightIntelligent, "Project.Fight.Sprite");
DESCRIBE(SpriteMonster, "Project.Fight.Sprite");
DESCRIBE(SpriteMonsterElite, "Project.Fight.Sprite");
DESCRIBE(SpriteResourcePoint, "Project.Fight.Sprite");
DESCRIBE(SpriteResourcePointForHide, "Project.Fight.Sprite");
DESCRIBE(SpriteTrigger, "Project.Fight.Sprite");
DESCRIBE(SpriteBox, "Project.Fight.Sprite").Field(FIELD(boxId)).Field(FIELD(renderStateWhenDie));
DESCRIBE(SpriteSceneCreature, "Project.Fight.Sprite");
DESCRIBE(SpriteCreature, "Project.Fight.Sprite");
DESCRIBE(SpriteCreatureInteractive, "Project.Fight.Sprite");
DESCRIBE(SpriteInteract, "Project.Fight.Sprite");
DESCRIBE(SpriteInteractDynamic, "Project.Fight.Sprite");

}  // namespace project
