#pragma once

#include "display/render/sprite.h"
#include "orvanta/resource/resource.h"
#include "project/fight/sprite/sprite_fight_kinds.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"

namespace project {

/// A resource lying in a scene: an authored pickup point that may come back, or a drop made at run time. A drop is a
/// shadow ("Sprite"), its contact box and this sprite ("Fight"), and the hovering icon ("IconOffset"/"Icon"); a thrown
/// drop also has a round body ("Resource") that slides to rest. It stays disabled until its shadow has loaded. Main
/// thread.
class SpriteResource : public SpriteFightIntelligent {
  REFLECTED(SpriteResource);

 public:
  using Ready = std::function<void(Ptr<SceneObject>)>;

  /// The regeneration time of an authored point; below 1, the object is destroyed when deactivated.
  int64_t flushInterval = 0;
  Tid resourceTid = 0;

  /// The highlight of the drops made from now on.
  static inline int64_t BuildHighlightId = 0;

  /// Builds a drop at a local position and gives its "Sprite" object; `callback` gets that once it is ready.
  static Ptr<SceneObject> Create(Ptr<Scene> scene, Tid tid, Vec3 position, Ready callback = {},
                                 bool isShipDrop = false);
  static Ptr<SceneObject> Create(Ptr<Scene> scene, Ptr<Resource> resource, Vec3 position, Ready callback = {},
                                 bool isShipDrop = false);
  /// Builds a thrown drop and gives its "Resource" object. A throw direction of zero throws it any way.
  static Ptr<SceneObject> CreateForNonOverlapping(Ptr<Scene> scene, Tid tid, Vec3 position, Ready callback = {},
                                                  Vec2 throwDirection = {}, bool isShipDrop = false);
  static Ptr<SceneObject> CreateForNonOverlapping(Ptr<Scene> scene, Ptr<Resource> resource, Vec3 position,
                                                  Ready callback = {}, Vec2 throwDirection = {},
                                                  bool isShipDrop = false);
  /// The object that a scene's drops go under, made when missing: "ResContainer", or the ship's "ShipResContainer".
  /// Throws unless the scene has exactly one scene marker.
  static Ptr<SceneObject> GetResourceContainer(Ptr<Scene> scene, bool isShipDrop);

  /// The stack of a drop made from one.
  Ptr<Resource> ResourceData() const { return m_ResourceData; }
  Ptr<SpriteBase> IconSprite() const { return m_IconSprite; }
  /// Loads still pending; the automatic pick waits while there are any.
  int32_t AsyncLoad() const { return m_AsyncLoad; }
  int32_t IgnoreAutomaticPickTimes() const { return m_IgnoreAutomaticPickTimes; }
  void SetIgnoreAutomaticPickTimes(int32_t times) { m_IgnoreAutomaticPickTimes = times; }
  /// The shadow is the picture, and the icon does not replace it.
  bool LockIcon = false;

  void SetResource(Tid tid);
  Vec2i GetFlushTime() const override;
  void SetActive(bool state) override;
  void SetVisible(bool state) override;
  void DoUpdate() override;

 protected:
  void OnFirstFrame() override;

 private:
  template <class Source>
  static Ptr<SceneObject> Build(Ptr<Scene> scene, const Source& source, Vec3 position, Ready callback);
  template <class Source>
  static Ptr<SceneObject> BuildThrown(Ptr<Scene> scene, const Source& source, Vec3 position, Ready callback,
                                      Vec2 throwDirection, bool isShipDrop);
  void OnIconLoaded(Ptr<SceneObject> iconOffset, Ref<Sprite> icon);
  void OnShadowLoaded(Ptr<SceneObject> sprite, Ref<Sprite> shadow, Ptr<Resource> resource, const Ready& callback);
  /// The drop root's build-highlight layers, once a part of it has arrived.
  static void UpdateHighlightLayers(Ptr<SceneObject> root);
  void OnBodyIconLoaded(Ptr<SceneObject> thrown, Ref<Sprite> icon, Vec2 throwDirection);
  void Jump(Ptr<Animator> animator);
  void ShowTwinkleTip();

  Ref<Resource> m_ResourceData;
  Weak<SpriteBase> m_IconSprite;
  int32_t m_AsyncLoad = 0;
  int32_t m_IgnoreAutomaticPickTimes = 0;
  Weak<SceneObject> m_TwinkleTip;
  Vec3 m_Position;
  /// Made with a body of its own, its parent.
  bool m_Thrown = false;
};

/// A dropped resource: its resource's name, and type 1.
class SpriteInteractionInfoForResourceSprite : public SpriteInteractionInfoOfConstants {
  REFLECTED(SpriteInteractionInfoForResourceSprite);

 protected:
  void OnCreated() override;
};

}  // namespace project
