// Whether a sprite lives, which way it faces, and what touches its triggers.
#include "engine/scene/transform.h"
#include "project/bound/sprites/sprite_trigger_provider.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "rules/table/sprites.schema.h"

namespace project {

/// Whether the sprite that a uid names is alive, or dead; false for both while there is none.
class SpriteLifeProvider : public DataProviderOf<Boolean, SpriteFollowingProvider> {
  REFLECTED(SpriteLifeProvider);

 protected:
  virtual bool Dead() const = 0;

 private:
  Input<Int64> spriteDataProvider;

  Ref<Object> Initialize() override {
    FollowSprite(spriteDataProvider);
    const Ptr<SpriteAlive> sprite = Followed();
    return Boolean::New(sprite && sprite->Active() != Dead());
  }
  void Take(Ptr<SpriteAlive> old, Ptr<SpriteAlive> sprite) override {
    if (old) StopListening(old->OnActiveChange);
    if (!sprite) return Publish(false);
    Listen(sprite->OnActiveChange, &Self::OnSpriteActiveChange);
    Publish(sprite->Active() != Dead());
  }
  void OnSpriteActiveChange(bool active) { Publish(active != Dead()); }
};
DESCRIBE(SpriteLifeProvider, kProviderSpace).Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

class DPSpriteActive : public SpriteLifeProvider {
  REFLECTED(DPSpriteActive);
  bool Dead() const override { return false; }
};
DESCRIBE(DPSpriteActive, kProviderSpace).Menu(" 数据提供器/精灵-精灵是否存活");

class DPSpriteInactive : public SpriteLifeProvider {
  REFLECTED(DPSpriteInactive);
  bool Dead() const override { return true; }
};
DESCRIBE(DPSpriteInactive, kProviderSpace).Menu(" 数据提供器/精灵-精灵是否死亡");

/// The sign of each axis of the sprite's scale, 0 counting as 1: x is -1 for a sprite flipped to face left. As it was
/// at initialisation; none without a sprite.
class DPSpriteDirection : public DataProviderOf<Vector3> {
  REFLECTED(DPSpriteDirection);

  Input<Int64> spriteDataProvider;

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *spriteDataProvider);
    if (!sprite) return nullptr;
    // A sprite turns by its root, which may lie above its own object.
    const Ptr<SceneObject> root = sprite->Root() ? sprite->Root() : sprite->Owner();
    const Vec3 scale = root->GetTransform()->LocalScale();
    const auto sign = [](float axis) { return axis < 0 ? -1.f : 1.f; };
    return Vector3::New({sign(scale.x), sign(scale.y), sign(scale.z)});
  }
};
DESCRIBE(DPSpriteDirection, kProviderSpace)
    .Menu(" 数据提供器/精灵-翻转方向")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

/// Whether a sprite that may be gathered by hand touches the chosen trigger.
class DPSpriteCollectUnarmedState : public SpriteTriggerProvider {
  REFLECTED(DPSpriteCollectUnarmedState);

  Input<Int64> spriteDataProvider;
  ColliderType colliderType = ColliderType::Interaction;

  Ptr<SpriteBase> FindSprite() override { return FindSpriteByUid(*this, *spriteDataProvider); }
  ColliderType SelectedTrigger() const override { return colliderType; }
  bool Test(TriggerAttach2D& trigger) override { return CheckUnarmedState(trigger); }

  static bool CheckUnarmedState(const TriggerAttach2D& trigger) {
    for (const Weak<Collider>& collider : trigger.TriggerList()) {
      const Ptr<SpriteAlive> sprite = SpriteBase::GetSprite<SpriteAlive>(collider.Get());
      if (sprite && sprite->Owner()->FindComponent<SpriteUnarmedOutput>()) return true;
    }
    return false;
  }
};
DESCRIBE(DPSpriteCollectUnarmedState, kProviderSpace)
    .Menu(" 数据提供器/精灵-是否可以徒手采集")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(colliderType), "碰撞器类型");

/// Whether a sprite of one of the given types touches the interaction trigger. A sprite without that trigger gives
/// false, and is not waited for.
class DPSpriteColliderByTagAndType : public SpriteTriggerProvider {
  REFLECTED(DPSpriteColliderByTagAndType);

  Input<Int64> spriteDataProvider;
  std::vector<int64_t> spiteTypes;

  Ptr<SpriteBase> FindSprite() override { return FindSpriteByUid(*this, *spriteDataProvider); }
  ColliderType SelectedTrigger() const override { return ColliderType::Interaction; }
  bool WaitsForTrigger() const override { return false; }
  bool Test(TriggerAttach2D& trigger) override { return CollideWithSpecificTypeSprite(trigger); }

  bool CollideWithSpecificTypeSprite(const TriggerAttach2D& trigger) const {
    for (const Weak<Collider>& collider : trigger.TriggerList()) {
      if (!collider) continue;
      const Ptr<SpriteAlive> sprite = collider->Owner()->FindComponent<SpriteAlive>();
      const auto row = sprite ? SpriteTable::Get(sprite->spriteId) : nullptr;
      if (row && std::ranges::find(spiteTypes, row->type) != spiteTypes.end()) return true;
    }
    return false;
  }
};
DESCRIBE(DPSpriteColliderByTagAndType, kProviderSpace)
    .Menu(" 数据提供器/精灵-Tag是否碰撞到指定精灵类型")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(spiteTypes), "精灵类型");

}  // namespace project
