/*
 * Puts template objects into the scene for the resource uid a provider supplies, with one renderer
 * for new builds and one for resources already placed. Both look in a uid-to-object map first,
 * then instantiate a prefab, position it, hand the drag over to it and announce success. The build
 * renderer loads asynchronously, shares a static map between instances and uses a serial number to
 * reject late arrivals. The edit renderer keeps its own map, defers the load and marks it as
 * pending with its own scene object. The maps hold weak references, so an entry can outlive its
 * object.
 */
#include "project/bound/building/building_template_load.h"

#include "base/system/fresh_start.h"
#include "binding/base/data_provider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/ui_extension/drag.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/building/world_loading.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

ON_FRESH_START(DRBuildingTemplateBuildLoadMap) { DRBuildingTemplateBuildLoad::ResetLoaded(); }

namespace {

Ref<Resource> FindResource(Uid uid) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return resources ? resources->GetResource(uid) : nullptr;
}

// A null resource or an absent extra reads as 0, so callers treat 0 as "not set".
int64_t ExtraInt64(Ptr<Resource> resource, int64_t code) {
  const Ptr<Int64> value = resource ? As<Int64>(resource->GetExtra(code)) : nullptr;
  return value ? value->Value() : 0;
}

/// The owner uid of the resource's logic entity; 0 when any of them is missing.
Uid OwnerOfEntity(Ptr<Resource> resource) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Uid entityUid = ExtraInt64(resource, tarnwick::table::ResourcePropertyCode::ENTITY_UID);
  const Ref<Entity> entity = logic && entityUid ? logic->GetEntity(entityUid) : nullptr;
  return entity ? entity->Owner()->Value() : 0;
}

}  // namespace

DESCRIBE(DRBuildingTemplateBuildLoad::InteractionTag, "Project.Tarnwick.DataRenderer.DRBuildingTemplateBuildLoad")
    .Field(FIELD(resourceType))
    .Field(FIELD(interactionTagId));
DESCRIBE(DRBuildingTemplateBuildLoad, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "资源唯一编号")
    .Field(FIELD(interactionTags), "交互标签");

// An entry may exist without an object, hence both checks. A zero result looks the same as an
// object standing at the origin; LoadedResourceMap tells them apart.
Vec3 DRBuildingTemplateBuildLoad::GetPosition(Uid resourceUid) {
  const Weak<SceneObject>* loaded = s_LoadedResourceMap.Find(resourceUid);
  return loaded && *loaded ? (*loaded)->GetTransform()->Position() : Vec3{};
}

void DRBuildingTemplateBuildLoad::DoLoadTemplate() {
  // With no live object held, the remembered uid is forgotten so that the same uid can load again.
  // This also restarts a load still under way: if uid 7 is pending with serial 1, a second call
  // asks again with serial 2, and OnLoaded destroys the first arrival.
  if (!m_SceneObject) {
    if (m_ResourceUid != 0) s_LoadedResourceMap.Remove(m_ResourceUid);
    m_ResourceUid = 0;
  }
  const Uid uid = dataProvider.Or(0);
  if (const Weak<SceneObject>* loaded = s_LoadedResourceMap.Find(uid); loaded && *loaded) {
    ++m_LoadSerial;  // a load of ours still under way is no longer wanted
    m_SceneObject = *loaded;
    m_ResourceUid = uid;
    return;
  }
  const Ref<Resource> resource = FindResource(uid);
  // An unknown resource leaves the held object in place.
  if (uid == m_ResourceUid || !resource) return;
  if (const Ptr<SceneObject> held = m_SceneObject) {
    if (m_ResourceUid != 0) s_LoadedResourceMap.Remove(m_ResourceUid);
    m_ResourceUid = 0;
    DestroyNow(held);
    m_SceneObject = nullptr;
  }
  const auto edit = ResourceSceneEditTable::Get(resource->Tid());
  const std::string name = edit ? edit->prefab_build : std::string();
  m_InteractionTagId = 0;
  // Raised even when there is no prefab, so that an earlier load arriving later is still refused.
  const uint64_t serial = ++m_LoadSerial;
  if (name.empty()) {
    m_ResourceUid = uid;
    s_LoadedResourceMap.Set(uid, nullptr);
    return;
  }
  if (const auto row = ResourceTable::Get(resource->Tid())) {
    // The order of interactionTags decides, not the order of the row's types: with tags 5→1 and
    // 3→2 and row types {3, 5}, the result is 1. Without a match the id stays 0.
    for (const InteractionTag& tag : interactionTags) {
      if (std::ranges::find(row->type, tag.resourceType) == row->type.end()) continue;
      m_InteractionTagId = tag.interactionTagId;
      break;
    }
  }
  m_ResourceUid = resource->Uid();
  s_LoadedResourceMap.Set(m_ResourceUid, nullptr);
  // The callback may run after this renderer is gone, so it holds a weak reference and the values
  // as they were at request time.
  const Weak<DRBuildingTemplateBuildLoad> owner(this);
  const Uid loading = m_ResourceUid;
  AssetManager::InstantiateAssetAsync(
      name, [owner, serial, loading](Ptr<SceneObject> made) { OnLoaded(owner, serial, loading, made); });
}

void DRBuildingTemplateBuildLoad::OnLoaded(Weak<DRBuildingTemplateBuildLoad> owner, uint64_t serial, Uid uid,
                                           Ptr<SceneObject> made) {
  if (!made) return;
  const Ptr<DRBuildingTemplateBuildLoad> self = owner.Get();
  // Superseded by a later load, or disposed meanwhile: nobody would hold the object.
  if (!self || serial != self->m_LoadSerial || uid != self->m_ResourceUid) return DestroyNow(made);
  // On false, ResetPosition has already destroyed the object.
  if (!self->ResetPosition(made)) return;
  WorldLoading::PrepareSprites(made);
  WorldLoading::HandOffDrag(self->Owner(), made);
  self->m_SceneObject = made;
  // Listed before the announcement, so code that runs in response can already find the object by
  // uid.
  s_LoadedResourceMap.Set(uid, made);
  WorldLoading::AnnounceDragSuccess(self->Owner(), made);
}

bool DRBuildingTemplateBuildLoad::ResetPosition(Ptr<SceneObject> made) {
  const Ptr<BuildAreaLineForIsometric> area =
      BuildAreaLineForIsometric::GetBuildAreaLine(m_InteractionTagId, SceneManager::CurrentScene());
  if (!area) {
    DestroyNow(made);
    return false;
  }
  // The footprint's size is needed to choose the cell, and its grid may sit on an inactive child.
  const auto footprint = made->FindInChildren<IBuildMultipleGridBaseForIsometric>(Inactive::Include);
  if (!footprint)
    throw std::runtime_error(Format("DRBuildingTemplateBuildLoad: the template {0} has no grid", made->Name()));
  WorldLoading::PlaceGridAt(made, area->GetCenterCell(footprint->Size()));
  return true;
}

void DRBuildingTemplateBuildLoad::Dispose() {
  // Makes OnLoaded destroy whatever is still loading. The held object goes too, whether this
  // renderer made it or took it from the shared map.
  ++m_LoadSerial;
  if (const Ptr<SceneObject> held = std::exchange(m_SceneObject, nullptr)) DestroyNow(held);
  if (m_ResourceUid != 0) s_LoadedResourceMap.Remove(m_ResourceUid);
  m_ResourceUid = 0;
  m_InteractionTagId = 0;
}

DESCRIBE(DRBuildingTemplateEditLoad, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "资源唯一编号")
    .Relied(FIELD(offsetDataProvider), "偏移");

void DRBuildingTemplateEditLoad::Initialize() {
  Watch(dataProvider);
  Watch(offsetDataProvider);
  if (const Ptr<DataProvider> offset = offsetDataProvider.Provider()) offset->RegisterDoInitialize(this);
}

void DRBuildingTemplateEditLoad::Dispose() {
  // Lets the same uid pass the repeat check in DoLoadTemplate next time. The map is kept until
  // OnDestroyed, so an object already made is found again and only repositioned.
  m_ResourceUid = 0;
  if (const Ptr<DataProvider> offset = offsetDataProvider.Provider()) offset->UnRegisterDoInitialize(this);
}

// Only the offset's provider is handled here, by watching again and executing at once; other
// sources go to the base class.
void DRBuildingTemplateEditLoad::ReDoInitializeFrom(Ptr<DataProvider> source) {
  if (!Same(source, offsetDataProvider.Provider())) return DataRenderer::ReDoInitializeFrom(source);
  Initialize();
  Execute();
}

void DRBuildingTemplateEditLoad::ReInitializingEnd(Ptr<DataProvider> source) {
  if (!Same(source, offsetDataProvider.Provider())) return DataRenderer::ReInitializingEnd(source);
  Initialize();
  Execute();
}

void DRBuildingTemplateEditLoad::OnDestroyed() {
  DataRenderer::OnDestroyed();
  m_SceneObjectMap.Clear();
}

// Takes a snapshot for the deferred load. buildingEntityUid receives the owner of the resource's
// entity, not the entity's own uid. For an unknown resource only the uid is filled in, so Placed()
// is false.
DRBuildingTemplateEditLoad::Placement DRBuildingTemplateEditLoad::PlacementOf(Uid uid) {
  Placement placement{.uid = uid, .resource = FindResource(uid)};
  const Ptr<Resource> resource = placement.resource;
  if (!resource) return placement;
  placement.sceneId = ExtraInt64(resource, logic::ResourcePropertyCode::DECORATION_SCENE_ID);
  placement.decorationEntityUid = ExtraInt64(resource, logic::ResourcePropertyCode::DECORATION_ENTITY_UID);
  placement.buildingEntityUid = OwnerOfEntity(resource);
  if (const auto row = ResourceSceneEditTable::Get(resource->Tid())) placement.template_ = row->prefab_edit;
  return placement;
}

void DRBuildingTemplateEditLoad::DoLoadTemplate() {
  const Placement placement = PlacementOf(dataProvider.Or(0));
  const Uid uid = placement.uid;
  const Weak<SceneObject>* entry = m_SceneObjectMap.Find(uid);
  if (entry && *entry && !IsPlaceholder(*entry)) {
    ResetPosition(*entry, placement.resource);
    m_ResourceUid = uid;
    if (!placement.Placed()) m_SceneObjectMap.Remove(uid);  // the object itself stays
    return;
  }
  if (!placement.resource || placement.template_.empty()) {
    m_ResourceUid = uid;
    m_SceneObjectMap.Remove(uid);
    return;
  }
  // A change of offset also executes this method, and must not queue a second load for the same
  // uid.
  if (uid == m_ResourceUid) return;
  // The uid came back before its queued load ran. Going 5, 6, 5 leaves both queued: the run for 5
  // proceeds, while the run for 6 sees a different current uid and drops its entry.
  if (entry && IsPlaceholder(*entry)) {
    m_ResourceUid = uid;
    return;
  }
  // m_ResourceUid is left unchanged here, so a later execution can try again once the resource is
  // placed.
  if (!placement.Placed()) return;
  m_ResourceUid = uid;
  RoutineUtility::EndOfFrameNextRun(
      this, [this, placement] { LoadAtEndOfFrame(placement); }, "DRBuildingTemplateEditLoad");
  m_SceneObjectMap.Set(uid, Weak<SceneObject>(Owner()));
}

void DRBuildingTemplateEditLoad::LoadAtEndOfFrame(const Placement& kept) {
  const Ptr<Int64> current = dataProvider.Value();
  if (!current || current->Value() != kept.uid || !offsetDataProvider.Value() || !kept.Placed()) {
    m_SceneObjectMap.Remove(kept.uid);
    return;
  }
  // DoLoadTemplate removes the entry when the resource or its template is gone, which cancels this
  // run.
  if (!m_SceneObjectMap.Contains(kept.uid)) return;
  // Works on a copy, so changes to the map while objects are destroyed cannot upset the loop.
  std::vector<std::pair<Uid, Weak<SceneObject>>> entries;
  for (const auto& [key, object] : m_SceneObjectMap) entries.emplace_back(key, object);
  for (const auto& [key, object] : entries) {
    if (!object || IsPlaceholder(object)) continue;
    const auto acceptor = object->FindInChildren<Drag::IDragParamAcceptor>();
    const Ptr<DataProvider> provider = acceptor ? dynamic_cast<DataProvider*>(acceptor.Get()) : nullptr;
    if (!provider) continue;
    const Ptr<ICollectionList> list = As<ICollectionList>(provider->Value());
    const Ptr<Int64> first = list && list->Count() > 0 ? As<Int64>(list->GetItem(0)) : nullptr;
    const Uid found = first ? first->Value() : 0;
    // An object should still carry the uid it is listed under as the first item of its list; an
    // empty list counts as 0. One listed under 5 that now carries 8 is destroyed, and if 8 is also
    // m_ResourceUid, this run ends without making anything.
    if (found == key) continue;
    DestroyNow(object);
    if (found == m_ResourceUid) {
      m_SceneObjectMap.Remove(kept.uid);
      return;
    }
  }
  const Ptr<SceneObject> made = AssetManager::InstantiateAsset(kept.template_);
  if (!made) {
    m_SceneObjectMap.Remove(kept.uid);
    return;
  }
  WorldLoading::PrepareSprites(made);
  ResetPosition(made, kept.resource);
  // Replaces the placeholder, so later executions reposition this object instead of treating the
  // load as pending.
  m_SceneObjectMap.Set(kept.uid, made);
  WorldLoading::HandOffDrag(Owner(), made);
  WorldLoading::AnnounceDragSuccess(Owner(), made);
}

void DRBuildingTemplateEditLoad::ResetPosition(Ptr<SceneObject> made, Ptr<Resource> resource) {
  Uid entity = ExtraInt64(resource, logic::ResourcePropertyCode::DECORATION_ENTITY_UID);
  // The owner wins over the decoration entity: with 12 as decoration entity and 30 as owner, 30 is
  // looked up. If both are 0, the object stays where it is.
  if (const Uid owner = OwnerOfEntity(resource)) entity = owner;
  const Ptr<Vector3> offset = offsetDataProvider.Value();
  if (entity == 0 || !offset) return;
  Vec3 base;
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  // Only the first display in the player's scene is asked. If it finds the entity at (4, 2, 0) and
  // the offset is (1, 0, 0), the target is (5, 2, 0); if not, base keeps its default.
  for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
    if (!display || !player || !Same(display->Owner()->GetScene(), player->Owner()->GetScene())) continue;
    Vec3 found;
    if (display->GetPosition(entity, found)) base = found;
    break;
  }
  WorldLoading::PlaceGridAt(made, base + offset->Value());
}

}  // namespace project
