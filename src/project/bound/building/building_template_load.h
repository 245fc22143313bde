// The objects that stand for a building or decoration while the player places or moves it.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"

namespace project {

/// Loads the build template of a resource and puts it on the free cell nearest the middle of the screen, in the build
/// area of its interaction tag. Build loaders share what they have loaded, by resource uid.
class DRBuildingTemplateBuildLoad : public SourceRenderer<Int64> {
  REFLECTED(DRBuildingTemplateBuildLoad);

 public:
  struct InteractionTag {
    RECORD(InteractionTag);
    int64_t resourceType = 0;
    int64_t interactionTagId = 0;
  };

  binding::Input<Int64> dataProvider;
  /// The first whose type the resource has decides the build area.
  std::vector<InteractionTag> interactionTags;

  /// Where the object loaded for that resource stands; zero while none is, or it is still loading.
  static Vec3 GetPosition(Uid resourceUid);
  /// Resource uid to its object; an entry without one is a load under way, or nothing to load.
  static const OrderedMap<Uid, Weak<SceneObject>>& LoadedResourceMap() { return s_LoadedResourceMap; }
  /// Forgets the entries whose object is gone or still to come; a loaded object that lives stays listed.
  static void ResetLoaded() {
    s_LoadedResourceMap.RemoveIf([](const auto& entry) { return !entry.second; });
  }

 protected:
  void Execute() override { DoLoadTemplate(); }
  void Dispose() override;

 private:
  void DoLoadTemplate();
  /// A load made for `serial`; what arrives for one that is no longer wanted is destroyed.
  static void OnLoaded(Weak<DRBuildingTemplateBuildLoad> owner, uint64_t serial, Uid uid, Ptr<SceneObject> made);
  bool ResetPosition(Ptr<SceneObject> made);

  static inline OrderedMap<Uid, Weak<SceneObject>> s_LoadedResourceMap;

  Uid m_ResourceUid = 0;
  Weak<SceneObject> m_SceneObject;
  int64_t m_InteractionTagId = 0;
  /// Counts the loads this renderer asked for; only the newest is wanted.
  uint64_t m_LoadSerial = 0;
};

/// Makes the edit template of a placed resource at the end of the next frame, where its owner stands on the ship plus
/// an offset.
class DRBuildingTemplateEditLoad : public SourceRenderer<Int64> {
  REFLECTED(DRBuildingTemplateEditLoad);

 public:
  binding::Input<Int64> dataProvider;
  binding::Input<Vector3> offsetDataProvider;

  const OrderedMap<Uid, Weak<SceneObject>>& SceneObjectMap() const { return m_SceneObjectMap; }

 protected:
  void Initialize() override;
  void OnValueChange() override { Execute(); }
  void Dispose() override;
  void Execute() override { DoLoadTemplate(); }
  void ReDoInitializeFrom(Ptr<DataProvider> source) override;
  void ReInitializingEnd(Ptr<DataProvider> source) override;
  void OnDestroyed() override;

 private:
  struct Placement {
    Uid uid = 0;
    Ref<Resource> resource;
    std::string template_;
    Uid sceneId = 0, decorationEntityUid = 0, buildingEntityUid = 0;
    bool Placed() const { return sceneId != 0 || decorationEntityUid != 0 || buildingEntityUid != 0; }
  };
  static Placement PlacementOf(Uid uid);
  void DoLoadTemplate();
  void LoadAtEndOfFrame(const Placement& kept);
  void ResetPosition(Ptr<SceneObject> made, Ptr<Resource> resource);
  bool IsPlaceholder(Ptr<SceneObject> object) const { return Same(object, Owner()); }

  Uid m_ResourceUid = 0;
  OrderedMap<Uid, Weak<SceneObject>> m_SceneObjectMap;
};

}  // namespace project
