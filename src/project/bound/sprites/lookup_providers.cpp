// A sprite's table id, the uid of the entity that it is bound to, and what the sprite that a uid names shows of itself.
#include "binding/base/data_provider_of.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "project/fight/sprite_components/sprite_extensions.h"
#include "project/fight/sprite_kinds/sprite_resource.h"

namespace project {

/// The configured sprite's table id, as it was at initialisation; 0 without one.
class DPSpriteId : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteId);

  Weak<SpriteAlive> spriteAlive;

  Ref<Object> Initialize() override { return Int64::New(spriteAlive ? spriteAlive->spriteId : 0); }
};
DESCRIBE(DPSpriteId, kProviderSpace).Menu(" 数据提供器/精灵-编号").Field(FIELD(spriteAlive), "目标精灵");

/// The table id of the sprite on a scene object; 0 without one.
class DPSpriteIdBySceneObject : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteIdBySceneObject);

  Weak<SceneObject> spriteObject;

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> sprite = spriteObject ? spriteObject->FindComponent<SpriteAlive>() : nullptr;
    return Int64::New(sprite ? sprite->spriteId : 0);
  }
};
DESCRIBE(DPSpriteIdBySceneObject, kProviderSpace)
    .Menu(" 数据提供器/精灵-编号(指定节点)")
    .Field(FIELD(spriteObject), "目标精灵节点");

namespace {

/// Each is 0 for none, or for a sprite of another kind.
int64_t SpriteIdOf(Ptr<SpriteAlive> sprite) { return sprite ? sprite->spriteId : 0; }
int64_t DungeonBehind(Ptr<SpriteAlive> sprite) {
  const Ptr<SpriteDungeonEntrance> entrance = As<SpriteDungeonEntrance>(sprite);
  return entrance ? entrance->dungeonTid : 0;
}
int64_t TaskThatUnlocks(Ptr<SpriteAlive> sprite) {
  const Ptr<SpriteFacilityHelper> facility = sprite ? sprite->FindComponent<SpriteFacilityHelper>() : nullptr;
  return facility ? facility->TaskForUnlock() : 0;
}
bool IsResourceSprite(Ptr<SpriteAlive> sprite) { return Is<SpriteResource>(sprite); }

}  // namespace

ON_LOAD(SpriteValuesByUid) {
  constexpr const char* kUid = "精灵唯一编号数据提供器";
  SpriteValueByUid<"DPSpriteIdBySceneUid", Int64, &SpriteIdOf>::Name(
      kProviderSpace, " 数据提供器/精灵-编号(通过唯一编号)", "dataProvider", kUid);
  SpriteValueByUid<"DPSpriteTypeIsResource", Boolean, &IsResourceSprite>::Name(kProviderSpace, "", "dataProvider");
  // The entrance's dungeon, under two names.
  SpriteValueByUid<"DPDungeonEntranceDungeonTid", Int64, &DungeonBehind>::Name(
      kProviderSpace, "数据提供器/副本-入口副本编号", "dataProvider", kUid);
  SpriteValueByUid<"DPSpriteDungeon", Int64, &DungeonBehind>::Name(
      kProviderSpace, "数据提供器/副本-编号（按精灵唯一编号）", "spriteDataProvider", kUid);
  SpriteValueByUid<"DPFacilityUnlockTaskByUid", Int64, &TaskThatUnlocks>::Name(
      kProviderSpace, "数据提供器/船上设施-解锁任务（通过精灵唯一编号）", "uidDataProvider", kUid);
}

/// A copy of the entity uid of a sprite that is bound to an entity; 0 without a sprite.
class DPSpriteEntityUid : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteEntityUid);

  Weak<SpriteAlive> sprite;

  Ref<Object> Initialize() override {
    if (!sprite) return Int64::New(0);
    const Ptr<Int64> uid = LinkedEntityUid(sprite);
    if (!uid) ThrowBadCast(sprite->GetTypeInfo().Id(), TypeOf<ISpriteEntityLinked>().Id());
    RegisterChangeEvent(uid);
    return Int64::New(uid->Value());
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override { Publish(Cast<Int64>(obj)->Value()); }
};
DESCRIBE(DPSpriteEntityUid, kProviderSpace)
    .Menu(" 数据提供器/精灵-精灵的Tarnwick唯一编号")
    .Field(FIELD(sprite), "目标精灵");

/// The entity uid of the sprite that a uid names; 0 while there is none. When the uid named no sprite as it was read,
/// it waits for one to join a scene and takes up each later one with that uid, until the uid is read again; a uid that
/// named a sprite when read keeps to it. It follows only the entity uid of the sprite it took up last.
class DPSpriteEntityUidBySpriteUid : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteEntityUidBySpriteUid);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    m_EntityUid = nullptr;
    Watch(dataProvider);
    Listen(SpriteBase::OnSpriteAdd, &Self::OnSpriteAdd);
    const Ptr<Int64> uid = LinkedEntityUid(FindSpriteByUid(*this, *dataProvider));
    m_Waiting = !uid;
    if (uid) TakeUp(uid);
    return Int64::New(uid ? uid->Value() : 0);
  }

  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (!Same(obj, dataProvider.Value())) {
      if (Same(obj, m_EntityUid.Get())) Publish(m_EntityUid->Value());
      return;
    }
    const Ptr<Int64> uid = LinkedEntityUid(FindSpriteByUid(*this, *dataProvider));
    m_Waiting = !uid;
    if (uid) return TakeUp(uid);
    if (const Ptr<Int64> old = m_EntityUid) UnRegisterChangeEvent(old);
    m_EntityUid = nullptr;
    Publish(0);
  }

  void OnSpriteAdd(Ptr<SpriteBase> added) {
    if (!m_Waiting) return;
    const Ptr<SpriteAlive> sprite = As<SpriteAlive>(added);
    const Ptr<Int64> uid = LinkedEntityUid(sprite);
    if (uid && CurrentValue() && dataProvider.Value() && sprite->uidInScene == *dataProvider) TakeUp(uid);
  }

  void TakeUp(Ptr<Int64> uid) {
    if (const Ptr<Int64> old = m_EntityUid; old && !Same(old, uid)) UnRegisterChangeEvent(old);
    m_EntityUid = uid;
    RegisterChangeEvent(uid);
    Publish(uid->Value());
  }

  Weak<Int64> m_EntityUid;
  /// The uid named no sprite when it was last read.
  bool m_Waiting = false;
};
DESCRIBE(DPSpriteEntityUidBySpriteUid, kProviderSpace)
    .Menu(" 数据提供器/精灵-精灵的Tarnwick唯一编号（通过精灵唯一编号）")
    .Relied(FIELD(dataProvider), "目标数据提供器");

}  // namespace project
