/*
 * Switches a building between its normal look and build mode, in which its sprites give way to an
 * icon and a tinted grid. Enable subscribes to the mode variable, the editing variable, the
 * building's uid and the grid's rebuild event, then applies the present mode. OnModeChanged does
 * the switching, while CheckRenderState keeps the listed sprites' renderers off frame by frame and
 * Handle brings template objects into line as they load. m_RendererState and m_SpriteList carry
 * the mode between them, and OnDisabled brings the sprites back and drops both the routine and the
 * list.
 */
#include "project/isometric/build/edit_mode.h"

#include "binding/base/data_provider.h"
#include "binding/renderer/template_load.h"
#include "display/render/components/renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene_object.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_manager.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/fight/sprite_marks/sprite_tips.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint.h"
#include "rules/table/resource.schema.h"

namespace project {

using binding::DRTemplateLoad;

namespace {

/// A described field of the target renderer, if it has one of that name and class.
template <class T>
const T* FieldOf(const Component& target, std::string_view name) {
  // The field's type must be exactly T. A field of that name with another type gives null, so the
  // cast below never reads memory as the wrong class.
  const FieldInfo* field = target.GetTypeInfo().FindField(name);
  if (!field || &field->type() != &TypeOf<T>()) return nullptr;
  return static_cast<const T*>(field->In(target));
}

// Builds a new callback from the same object and method each time; taking one off in OnDisabled
// relies on it matching the one registered earlier.
DRTemplateLoad::InstanceCallback HandleOf(BuildEditMode* self) {
  return DRTemplateLoad::InstanceCallback(self, &BuildEditMode::Handle);
}

}  // namespace

std::vector<Ptr<Transform>> BuildEditMode::TargetTransforms() const {
  const Ptr<Component> target = targetObject;
  if (!target) return {};
  const auto* transform = FieldOf<Weak<Transform>>(*target, "targetTransform");
  if (!transform || !*transform) return {};
  return {transform->Get()};
}

// Reads a list of transforms where the base class reads a single one. Objects that carry a
// footprint component are left out, so that hiding the targets does not hide the grid too.
std::vector<Ptr<Transform>> BuildEditModeForOptimized::TargetTransforms() const {
  const Ptr<Component> target = targetObject;
  if (!target) return {};
  std::vector<Ptr<Transform>> used;
  if (const auto* transforms = FieldOf<std::vector<Weak<Transform>>>(*target, "targetTransforms")) {
    for (const Weak<Transform>& each : *transforms) {
      if (each && !each->Owner()->FindComponent<IBuildMultipleGridForIsometric>()) used.emplace_back(each);
    }
  }
  return used;
}

// A missing variable, or one that is not a Boolean, counts as being outside build mode.
bool BuildEditMode::BuildMode() const {
  const Ptr<Boolean> mode = As<Boolean>(GlobalVariable::GetVariable(iconGlobalVariableId));
  return mode && mode->Value();
}

// 0 stands for no building yet, and OnModeChanged does nothing on it.
Uid BuildEditMode::BuildingUid() const {
  const Ptr<binding::DataProvider> provider = buildIdStorage;
  const Ptr<Int64> uid = provider ? As<Int64>(provider->Value()) : nullptr;
  return uid ? static_cast<Uid>(uid->Value()) : 0;
}

bool BuildEditMode::Edited() const {
  const Ptr<Int64> edited = As<Int64>(GlobalVariable::GetVariable(editingGlobalVariableId));
  return edited && static_cast<Uid>(edited->Value()) == BuildingUid();
}

void BuildEditMode::OnEnabled() { Enable(); }

void BuildEditMode::ReDoInitializeFrom(Ptr<binding::DataProvider>) {
  // The provider may now hold another value object, so the subscriptions are made anew on the
  // current one.
  if (IsRunning()) Enable();
}

void BuildEditMode::Enable() {
  // Enable can run repeatedly; dropping the old subscriptions first keeps one change from being
  // handled twice.
  m_Subscriptions.clear();
  if (const Ref<Object> mode = GlobalVariable::GetVariable(iconGlobalVariableId)) {
    m_Subscriptions.push_back(mode->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const Reference&, const Reference& now) { OnModeChanged(now.boolValue()); }));
  }
  if (const Ref<Object> editing = GlobalVariable::GetVariable(editingGlobalVariableId)) {
    m_Subscriptions.push_back(editing->OnValueChanged.Subscribe(this, [this] { OnEditingChanged(); }));
  }
  OnGridRebuild();
  const Ptr<binding::DataProvider> provider = buildIdStorage;
  if (provider) provider->RegisterDoInitialize(this);
  if (const Ptr<BuildGridForIsometric> grid = buildMultipleGrid) {
    m_Subscriptions.push_back(grid->OnRebuildEvent.Subscribe(Action(this, &BuildEditMode::OnGridRebuild)));
  }
  if (const Ptr<Object> uid = provider ? provider->Value() : nullptr) {
    m_Subscriptions.push_back(uid->OnValueChanged.Subscribe(this, [this] { OnEditingChanged(); }));
  }
  // Subscriptions report changes only, so the mode that already holds has to be applied by hand.
  OnModeChanged(BuildMode());
}

void BuildEditMode::OnDisabled() {
  if (const Ptr<binding::DataProvider> provider = buildIdStorage) provider->UnRegisterDoInitialize(this);
  m_Subscriptions.clear();
  // Must come before the registrations below, because Handle reads it to decide whether sprites
  // are switched on.
  m_RendererState = true;
  // Registering again tells an object loaded already at once, so its sprites come back now.
  for (const Ptr<Transform>& target : TargetTransforms()) {
    const Ptr<SceneObject> parent = target->Owner()->Parent();
    if (!parent) continue;
    for (const Ptr<DRTemplateLoad>& load : parent->FindAllInChildren<DRTemplateLoad>()) {
      load->Handle(HandleOf(this), false);
      load->Handle(HandleOf(this), true);
      load->Handle(HandleOf(this), false);
    }
  }
  if (buildMultipleGrid) Redraw();
  if (const Ptr<SpriteBase> icon = Owner()->FindComponent<SpriteBase>()) icon->SetEnabled(false);
  for (const Ptr<SceneObject>& child : Owner()->Children()) child->SetActive(false);
  m_Routine.Stop();
  m_SpriteList.reset();
}

// Drawing raises the grid's rebuild event, which leads to OnGridRebuild and from there back here.
// The flag breaks that loop, and it is lowered on an exception as well, or later rebuilds of the
// grid would be ignored for good.
void BuildEditMode::Redraw() {
  const Ptr<BuildGridForIsometric> grid = buildMultipleGrid;
  if (!grid) return;
  m_Rebuilding = true;
  try {
    grid->DrawIsometric();
  } catch (...) {
    m_Rebuilding = false;
    throw;
  }
  m_Rebuilding = false;
}

void BuildEditMode::OnGridRebuild() {
  const Ptr<BuildGridForIsometric> grid = buildMultipleGrid;
  if (!grid || m_Rebuilding) return;
  const Ptr<IBuildMultipleGridForIsometric> footprint = grid->Owner()->FindComponent<IBuildMultipleGridForIsometric>();
  const Vec2i size = footprint ? footprint->Size() : Vec2i{};
  const Vec2 cell = grid->gridSize;
  // Outside build mode the grid keeps whatever colour it has.
  if (BuildMode()) grid->gridColor = Edited() ? editColor : color;
  Redraw();
  const Vec3 at = grid->GetTransform()->Position();
  const float side = GetTransform()->LocalScale().x > 0 ? 1.0f : -1.0f;
  // Puts this object at the middle of the footprint, whose lowest vertex is the grid's position.
  // With size 3 by 2, cell (1, 0.5) and the grid at (10, 4), it lands at (10.5, 5.25); mirrored,
  // at (9.5, 5.25). Without a footprint the size is zero and it sits on the grid's position.
  GetTransform()->SetPosition({at.x + side * cell.x * static_cast<float>(size.x - size.y) * 0.5f,
                               at.y + cell.y * static_cast<float>(size.x + size.y) * 0.5f, at.z});
}

// Grid colour and icon both depend on whether this building is the edited one, so the whole mode
// is applied again even though the mode itself is unchanged.
void BuildEditMode::OnEditingChanged() { OnModeChanged(BuildMode()); }

void BuildEditMode::OnModeChanged(bool v) {
  if (BuildingUid() == 0) return;
  // The list has to exist before the routine starts, since the routine ends as soon as it finds
  // none. It is emptied and refilled on each change, so sprites of an earlier target drop out.
  if (!m_SpriteList) m_SpriteList.emplace();
  m_SpriteList->clear();
  if (m_Routine.IsRunning() && !v) m_Routine.Stop();
  if (!m_Routine.IsRunning() && v) m_Routine = StartRoutine(CheckRenderState());

  const Ptr<BuildGridForIsometric> grid = buildMultipleGrid;
  const Ptr<SceneObject> gridObject = grid ? grid->Owner() : nullptr;
  const Ptr<SceneObject> buildingRoot = gridObject ? gridObject->Parent() : nullptr;
  if (const Ptr<SpriteBuilding> building = buildingRoot ? buildingRoot->FindInChildren<SpriteBuilding>() : nullptr) {
    SpriteNameTipExtension::SetNameTipRenderState(building, !v);
    if (const Ptr<SceneObject> canvases = buildingRoot->Parent()) {
      // Inactive canvases are included because leaving the mode has to find the ones that entering
      // it switched off.
      for (const Ptr<Canvas>& canvas : canvases->FindAllInChildren<Canvas>(Inactive::Include)) {
        canvas->Owner()->SetActive(!v);
      }
    }
    building->SetEnabled(!v);
    m_SpriteList->emplace_back(building);
  }
  // Set before registering, as an object that is loaded already is reported at once and Handle
  // would otherwise apply the previous mode.
  m_RendererState = !v;
  for (const Ptr<Transform>& target : TargetTransforms()) {
    if (const Ptr<SceneObject> parent = target->Owner()->Parent()) {
      for (const Ptr<DRTemplateLoad>& load : parent->FindAllInChildren<DRTemplateLoad>()) {
        load->Handle(HandleOf(this), true);
      }
    }
    for (const Ptr<SpriteBase>& sprite : target->Owner()->FindAllInChildren<SpriteBase>()) {
      sprite->SetRenderState(!v);
      m_SpriteList->emplace_back(sprite);
    }
    // Reaches renderers that belong to no sprite as well.
    for (const Ptr<Renderer>& renderer : target->Owner()->FindAllInChildren<Renderer>()) renderer->SetEnabled(!v);
  }

  if (v) {
    const bool edited = Edited();
    if (grid) {
      grid->gridColor = edited ? editColor : color;
      Redraw();
    }
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<Resource> resource = resources ? resources->GetResource(BuildingUid()) : nullptr;
    // Without a resource or a table row the icon stays as it was, and the steps after this still
    // run.
    if (const auto row = resource ? ResourceSceneEditTable::Get(resource->Tid()) : nullptr) {
      const std::string& icon = edited ? row->icon_edit : row->icon;
      if (!icon.empty()) {
        // The sprite arrives later, so the renderer is looked up on arrival rather than held
        // during the load.
        LoadSpriteAsync(icon, AssetManager::Loaded<Sprite>(this, [this](Ref<Sprite> sprite) {
                          if (const Ptr<SpriteRenderer> renderer = Owner()->FindComponent<SpriteRenderer>()) {
                            renderer->sprite = std::move(sprite);
                          }
                        }));
      }
    }
  } else if (grid) {
    Redraw();
  }
  // The icon and the child objects show exactly when the building's own sprites do not.
  if (const Ptr<SpriteBase> icon = Owner()->FindComponent<SpriteBase>()) icon->SetEnabled(v);
  for (const Ptr<SceneObject>& child : Owner()->Children()) child->SetActive(v);
}

// Switches the renderers off again each frame, because a sprite may gain or re-enable one after
// the mode was applied. It ends when OnDisabled drops the list or when OnModeChanged stops it on
// leaving the mode.
Routine BuildEditMode::CheckRenderState() {
  for (;;) {
    if (!m_SpriteList) co_return;
    // Works on a copy, so a refill of the list during the walk cannot upset it.
    for (const Weak<SpriteBase>& each : std::vector(*m_SpriteList)) {
      const Ptr<SpriteBase> sprite = each;
      if (!sprite) continue;
      for (const Ptr<Renderer> renderer : sprite->Renderers()) {
        if (renderer) renderer->SetEnabled(false);
      }
    }
    co_await Wait::NextFrame();
  }
}

// Uses the state at the time of the call, so an object that finishes loading after a mode change
// gets the present mode, not the one at registration. Inactive sprites are included, or they would
// appear wrongly once activated.
void BuildEditMode::Handle(Ptr<DRTemplateLoad>, Ptr<SceneObject> obj) {
  if (!obj) return;
  for (const Ptr<SpriteBase>& sprite : obj->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    sprite->SetEnabled(m_RendererState);
  }
}

DESCRIBE(BuildEditMode, "Project.Scene")
    .Field(FIELD(targetObject), "镜像渲染器")
    .Field(FIELD(buildIdStorage), "建筑编号数据提供器")
    .Field(FIELD(buildMultipleGrid), "占地格子")
    .Field(FIELD(iconGlobalVariableId), "建造模式全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(editingGlobalVariableId), "编辑中建筑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(color), "格子颜色")
    .Field(FIELD(editColor), "编辑格子颜色");
DESCRIBE(BuildEditModeForOptimized, "Project.Scene");

}  // namespace project
