// The icons of resources lying in a scene.
#pragma once

#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/scene/component.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace project {

/// Builds the icon object of a resource. Called back with the picture once it has loaded, or with none, at most once.
class ResourceIconCreator : public Component {
  REFLECTED(ResourceIconCreator);

 public:
  using LoadDone = std::function<void(Ref<Sprite>)>;

  /// The template of the icon object.
  std::string sceneIconTemplateGuid;

  /// Whether it takes the request; `icon` is the object it made.
  virtual bool CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone, Ptr<SceneObject>& icon) = 0;
  virtual bool CreateIconObject(Tid resourceTid, LoadDone onLoadDone, Ptr<SceneObject>& icon) = 0;
};

/// The stars of a resource's icon, in a row from the icon.
class SceneIconStarController : public Component {
  REFLECTED(SceneIconStarController);

 public:
  std::string spriteAssetGuid;
  /// Preset by the template, or made as needed.
  std::vector<Weak<SceneObject>> starObjList;
  /// From one star to the next, locally.
  Vec3 offset;

  virtual void Set(Tid resourceTid, Ptr<SpriteRenderer> iconRenderer);

  /// Gives the stars made for an icon to the scene entity on the icon renderer's object, after its own renderers.
  /// Set by the sprites' module; without it, the stars are drawn and the entity does not know them.
  static inline std::function<void(Ptr<SceneObject>, const std::vector<Ptr<SpriteRenderer>>&)> AddStarRenderers;
};

/// Shows a resource's picture on an icon object, and its stars.
class SceneIconController : public Component {
  REFLECTED(SceneIconController);

 public:
  using LoadDone = std::function<void(Ref<Sprite>)>;

  Weak<SpriteRenderer> iconRenderer;
  Weak<SceneIconStarController> starController;

  /// That of the resource's tid; 0 for none.
  virtual void Set(Ptr<Resource> resource, LoadDone onLoadDone);
  virtual void Set(Tid resourceTid, LoadDone onLoadDone);
  /// The picture's name; empty for none.
  virtual std::string GetIcon(Tid resTid);
  virtual void Reset();

 protected:
  void SetTid(Tid resourceTid, LoadDone onLoadDone);
};

/// A tool ball's icon: the broken picture once its durability is spent, and the icon of what it holds.
class SceneIconControllerForToolBall : public SceneIconController {
  REFLECTED(SceneIconControllerForToolBall);

 public:
  Weak<SceneIconController> attachedResIconController;

  void Set(Ptr<Resource> resource, LoadDone onLoadDone) override;
  void Set(Tid resourceTid, LoadDone onLoadDone) override;
  std::string GetIcon(Tid resTid) override;

 private:
  Ref<Resource> m_Resource;
};

/// Builds every request from its template. Until the template has loaded, it takes none.
class DefaultResourceIconCreator : public ResourceIconCreator {
  REFLECTED(DefaultResourceIconCreator);

 public:
  bool CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone, Ptr<SceneObject>& icon) override;
  bool CreateIconObject(Tid resourceTid, LoadDone onLoadDone, Ptr<SceneObject>& icon) override;

 protected:
  void OnEnabled() override;
  Ptr<SceneObject> Build();

 private:
  Weak<SceneObject> m_SceneIconTemplate;
};

/// Takes the records of tool balls only; tid requests as the default does.
class ResourceIconCreatorForToolBall : public DefaultResourceIconCreator {
  REFLECTED(ResourceIconCreatorForToolBall);

 public:
  using DefaultResourceIconCreator::CreateIconObject;
  bool CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone, Ptr<SceneObject>& icon) override;
};

/// Hands icon requests down the chain of creators on its object, in component order; the first that takes one
/// answers it. The first to wake is the one in use, for as long as it lives: it outlives the login screen with the
/// scene manager beside it.
class ResourceIcon : public Component {
  REFLECTED(ResourceIcon);

 public:
  /// None when no creator takes it.
  static Ptr<SceneObject> CreateIconObject(Ptr<Resource> resource, ResourceIconCreator::LoadDone onLoadDone);
  static Ptr<SceneObject> CreateIconObject(Tid resourceTid, ResourceIconCreator::LoadDone onLoadDone);

 protected:
  void OnCreated() override;

 private:
  static inline Weak<ResourceIcon> s_Instance;
  static inline std::vector<Weak<ResourceIconCreator>> s_CreatorList;
};

}  // namespace project
