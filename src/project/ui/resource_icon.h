// The icons of resources lying in a scene.
#pragma once

#include "engine/render/sprite.h"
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

/// Hands icon requests down the chain of creators on its object, in component order; the first that takes one
/// answers it. The first to wake is the one in use.
class ResourceIcon : public Component {
  REFLECTED(ResourceIcon);

 public:
  /// None when no creator takes it.
  static Ptr<SceneObject> CreateIconObject(Ptr<Resource> resource, ResourceIconCreator::LoadDone onLoadDone);
  static Ptr<SceneObject> CreateIconObject(Tid resourceTid, ResourceIconCreator::LoadDone onLoadDone);
  /// Forgets the chain, for a fresh start.
  static void Reset();

 protected:
  void OnCreated() override;

 private:
  static inline Weak<ResourceIcon> s_Instance;
  static inline std::vector<Weak<ResourceIconCreator>> s_CreatorList;
};

}  // namespace project
