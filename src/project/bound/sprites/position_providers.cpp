// Where a sprite is and faces, and which uid it has in its scene.
#include "binding/base/data_provider_of.h"
#include "binding/base/delayed_binding.h"
#include "display/physics/collider.h"
#include "fight_scene/fight.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

namespace {

Ptr<SpriteBase> ScenePlayer() {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  return manager ? As<SpriteBase>(manager->GetPlayer()) : nullptr;
}

}  // namespace

/// The position of the sprite that a uid names, plus an offset, each frame. None without a sprite; one that is
/// destroyed leaves the value where it was.
class DPSpritePosition : public DataProviderOf<Vector3> {
  REFLECTED(DPSpritePosition);

  Input<Int64> spriteDataProvider;
  Vec3 offset;

  Weak<SpriteBase> m_Sprite;

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *spriteDataProvider);
    m_Sprite = sprite;
    return sprite ? Vector3::New(sprite->Position() + offset) : nullptr;
  }
  void OnUpdate() override {
    if (const Ptr<SpriteBase> sprite = m_Sprite) Publish(sprite->Position() + offset);
  }
};
DESCRIBE(DPSpritePosition, kProviderSpace)
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(offset), "位置偏移");

/// The player's position plus an offset, each frame; the player is taken again when a scene's assets have loaded.
class DPSpritePositionPlayer : public DataProviderOf<Vector3> {
  REFLECTED(DPSpritePositionPlayer);

  Vec3 offset;

  Weak<SpriteBase> m_PlayerSprite;

  Ref<Object> Initialize() override {
    Listen(SceneLoadingForCircularForm::LoadSceneAssetLoadCompleted, &Self::OnSceneChanged);
    const Ptr<SpriteBase> player = ScenePlayer();
    m_PlayerSprite = player;
    return player ? Vector3::New(player->Position() + offset) : nullptr;
  }
  void OnSceneChanged() { m_PlayerSprite = ScenePlayer(); }
  void OnUpdate() override {
    const Ptr<SpriteBase> player = m_PlayerSprite;
    if (player && Value()) Publish(player->Position() + offset);
  }
};
DESCRIBE(DPSpritePositionPlayer, kProviderSpace).Field(FIELD(offset), "位置偏移");

/// Where the fight of the sprite that a uid names looks; the sprite is looked up again when the scene changes.
class DPSpriteLookAtDirection : public DataProviderOf<Vector3> {
  REFLECTED(DPSpriteLookAtDirection);

  Input<Int64> spriteDataProvider;

  Weak<SpriteAlive> m_Sprite;

  Ref<Object> Initialize() override {
    Listen(SceneManager::SceneChange, &Self::OnSceneChange);
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *spriteDataProvider);
    m_Sprite = sprite;
    if (!sprite || !sprite->Fight()) return nullptr;
    Listen(sprite->Fight()->OnLookAtDirectionChange, &Self::LookAtDirectionChange);
    return Vector3::New(sprite->Fight()->LookAtDirection());
  }
  void LookAtDirectionChange(Vec3 direction) { Publish(direction); }
  void OnSceneChange() {
    if (!spriteDataProvider.Value()) return;
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *spriteDataProvider);
    if (!sprite || !sprite->Fight()) return;
    if (const Ptr<SpriteAlive> old = m_Sprite; old && old->Fight())
      StopListening(old->Fight()->OnLookAtDirectionChange);
    Listen(sprite->Fight()->OnLookAtDirectionChange, &Self::LookAtDirectionChange);
    Publish(sprite->Fight()->LookAtDirection());
    m_Sprite = sprite;
  }
};
DESCRIBE(DPSpriteLookAtDirection, kProviderSpace).Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

/// The configured sprite's uid in its scene.
class DPSpriteSceneUid : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteSceneUid);

  Weak<SpriteAlive> spriteAlive;

  Ref<Object> Initialize() override {
    if (spriteAlive) return Int64::New(spriteAlive->uidInScene);
    Log::Error("目标精灵为空：{0}", BaseUtility::GetPath(this, true, false));
    return nullptr;
  }
};
DESCRIBE(DPSpriteSceneUid, kProviderSpace).Field(FIELD(spriteAlive), "目标精灵");

/// The uid of the player of this scene or, without the limit, of this scene or the current one; none until there is
/// one.
class DPSpriteSceneUidForPlayer : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteSceneUidForPlayer);

  bool onlyCurrentScene = true;

  DelayedBinding m_DelayInitializing;

  Ref<Object> Initialize() override {
    Listen(SceneManager::SceneChange, &Self::OnSceneChange);
    if (const Ptr<SpritePlayer> player = Player()) return Int64::New(player->uidInScene);
    m_DelayInitializing.Start(
        *this, [this] { return static_cast<bool>(Player()); }, [this] { ReDoInitialize(); },
        "DPSpriteSceneUidForPlayer.DelayInitialize");
    return nullptr;
  }
  void OnSceneChange() {
    if (!CurrentValue()) return;
    const Ptr<SpritePlayer> player = Player();
    if (!player) return ReDoInitialize();
    Publish(player->uidInScene);
  }
  Ptr<SpritePlayer> Player() const {
    const Ptr<Scene> own = GetScene();
    for (const Ptr<SpritePlayer>& player : SpritePlayer::PlayerList()) {
      const Ptr<Scene> scene = player->GetScene();
      if (!scene) continue;
      // Its own scene's always counts; without the limit, the current scene's as well.
      if (Same(scene, own) || (!onlyCurrentScene && scene->Handle() == SceneManager::CurrentScene())) return player;
    }
    return nullptr;
  }
};
DESCRIBE(DPSpriteSceneUidForPlayer, kProviderSpace).Field(FIELD(onlyCurrentScene), "仅限当前场景中精灵");

/// The scene uid of the sprite bound to an entity, in any scene; 0 for none. Another entity makes it anew.
class DPSpriteUidByEntityUid : public ComputedProvider<Int64> {
  REFLECTED(DPSpriteUidByEntityUid);

  Input<Int64> dataProvider;

  bool RebuildsOnChange() const override { return true; }

  int64_t Compute() override {
    for (ISpriteEntityLinked* linked : ISpriteEntityLinked::LinkedSet()) {
      const Ptr<SpriteAlive> sprite = As<SpriteAlive>(dynamic_cast<Reflected*>(linked));
      const Ptr<Int64> uid = LinkedEntityUid(sprite);
      if (uid && uid->Value() == *dataProvider) return sprite->uidInScene;
    }
    return 0;
  }
};
DESCRIBE(DPSpriteUidByEntityUid, kProviderSpace).Relied(FIELD(dataProvider));

/// How often the player has died, when it was read.
class DPSpritePlayerDeathTimes : public DataProviderOf<Int64> {
  REFLECTED(DPSpritePlayerDeathTimes);

  Ref<Object> Initialize() override {
    const Ptr<SpritePlayer> player = As<SpritePlayer>(ScenePlayer());
    return Int64::New(player ? player->DeathTime() : 0);
  }
};
DESCRIBE(DPSpritePlayerDeathTimes, kProviderSpace);

/// A stage that others write into its value. A fight sprite's collider is on at stage 2 and below 0, off otherwise.
/// The last stage outlives a rebuild.
class DPSpriteStep : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteStep);

  Weak<SpriteBase> sprite;

  int64_t m_Step = -1;

  Ref<Object> Initialize() override {
    Ref<Int64> value = Int64::New(m_Step);
    Apply(m_Step);
    RegisterChangeEvent(value);
    return value;
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override { Apply(Cast<Int64>(obj)->Value()); }
  void Apply(int64_t step) {
    m_Step = step;
    const Ptr<SpriteFight> fighter = As<SpriteFight>(sprite.Get());
    const Ptr<Collider> collider = fighter ? fighter->Owner()->FindComponent<Collider>() : nullptr;
    if (collider) collider->SetEnabled(step < 0 || step == 2);
  }
};
DESCRIBE(DPSpriteStep, kProviderSpace).Field(FIELD(sprite), "目标精灵");

}  // namespace project
