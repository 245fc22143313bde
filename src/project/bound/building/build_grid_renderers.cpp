// Renderers of footprints and the build grid: sizes, mirroring, snapping to the lattice, build areas, previews and
// highlights.
#include "project/bound/building/build_grid_renderers.h"

#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/general/state_writer.h"
#include "project/bound/planting/planting_ui_helper.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/fight/sprite_marks/sprite_build_highlight.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/ship_display.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

DESCRIBE(DRBuildMultipleGridForIsometric, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider), "实体唯一编号")
    .Field(FIELD(gridSize), "格子大小")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(sortingLayer))
    .Field(FIELD(outlineWidth), "描边宽度")
    .Field(FIELD(outlineColor), "描边颜色")
    .Field(FIELD(size), "格子数量");

// Runs at creation and again before each redraw, so a changed outline field shows the next time
// the footprint is drawn. The base copies the cell size, colour and layer.
void DRBuildMultipleGridForIsometric::CopySettings() {
  FootprintRenderer::CopySettings();
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  grid->OutlineWidth = outlineWidth;
  grid->OutlineColor = outlineColor;
}

// Follows the uid to its entity, the entity's capsule property to a resource, and the resource's
// tid to a table row. `size` is used only while there is no uid value: once there is one, a break
// anywhere in that chain gives an empty size instead of falling back.
Vec2i DRBuildMultipleGridForIsometric::DrawnSize() const {
  const Ptr<Int64> uid = dataProvider.Value();
  if (!uid) return size;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic ? logic->GetEntity(uid->Value()) : nullptr;
  const Ptr<Int64> capsule =
      entity ? As<Int64>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID))
             : nullptr;
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Ref<Resource> resource = capsule && resources ? resources->GetResource(capsule->Value()) : nullptr;
  const auto row = resource ? ResourceSceneEditTable::Get(resource->Tid()) : nullptr;
  return row ? row->size : Vec2i{};
}

/// Swaps a footprint's two sides while its building is mirrored along x.
class DRBuildMultipleGridOverturnXForIsometric : public StateWriter<Boolean> {
  REFLECTED(DRBuildMultipleGridOverturnXForIsometric);

  /// A footprint on the scene.
  Weak<Component> buildGrid;

  /// Before any overturn; taken once in the component's life.
  std::optional<Vec2i> m_Size;

  // The field holds a plain component because the footprint interface is not one, so the cast
  // happens at each use. A cast from null gives null, so an unset field throws just as a component
  // of another kind does.
  IBuildMultipleGridBaseForIsometric& Footprint() const {
    auto* footprint = dynamic_cast<IBuildMultipleGridBaseForIsometric*>(buildGrid.Get());
    if (!footprint) throw std::runtime_error("DRBuildMultipleGridOverturnXForIsometric: buildGrid不是网格");
    return *footprint;
  }
  void Initialize() override {
    // Must come before the base's Initialize, since Execute does nothing without a size. It is
    // read only once because a later Initialize may find the footprint already swapped: a 2 by 3
    // footprint standing at 3 by 2 would then be taken as 3 by 2 originally.
    if (!m_Size) m_Size = Footprint().Size();
    StateWriter::Initialize();
  }
  void Execute() override {
    if (!m_Size) return;
    // Computed from the stored size and not from the current one, so repeated runs with the same
    // value agree: 2 by 3 gives 3 by 2 however often true arrives, and false restores 2 by 3.
    Footprint().SetSize(*dataProvider ? Vec2i{m_Size->y, m_Size->x} : *m_Size);
  }
};

DESCRIBE(DRBuildMultipleGridOverturnXForIsometric, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "是否翻转")
    .Field(FIELD(buildGrid), "网格");

/// Moves its object so that a grid below it stands exactly on the nearest lattice point.
class DRBuildGridPositionReset : public DataRenderer {
  REFLECTED(DRBuildGridPositionReset);

  Weak<Transform> gridTransform;
  Vec2 gridSize;

  void Execute() override {
    if (!gridTransform) return;
    const Vec3 q = gridTransform->Position();
    const Vec2i cell = BuildAreaLineForIsometric::GetCellPosition(gridSize, {q.x, q.y}, true).cell;
    // The row is taken one lower than the cell found: with cells of 1 by 0.5, cell (3, 4) gives
    // the target (3, 1.5).
    const Vec2 target{gridSize.x * static_cast<float>(cell.x), gridSize.y * static_cast<float>(cell.y - 1)};
    const Vec3 at = GetTransform()->Position();
    // Moves this object by the distance the grid is off, so the grid must move along with it to
    // land on the target. With the grid at (2.9, 1.6) and the target at (3, 1.5), the object
    // shifts by (0.1, -0.1); its depth stays.
    GetTransform()->SetPosition({at.x + target.x - q.x, at.y + target.y - q.y, at.z});
  }
};

DESCRIBE(DRBuildGridPositionReset, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(gridTransform), "网格节点")
    .Field(FIELD(gridSize), "格子大小");

/// Lists the build areas of its ship display while the value is true.
class DRBuildAreaEnable : public WithSourceType<WatchingRenderer, Boolean> {
  REFLECTED(DRBuildAreaEnable);

  Input<Boolean> dataProvider;

  void Execute() override {
    // The display is looked for among inactive parents too, so a hidden ship is still found;
    // standing outside a ship is an error in the setup and throws.
    const Ptr<ShipDisplayInfo> ship = Owner()->FindInParents<ShipDisplayInfo>(Inactive::Include);
    if (!ship) throw std::runtime_error(Format("DRBuildAreaEnable: {0}不在船只展示下", Owner()->Name()));
    const bool on = *dataProvider;
    // The configs are collected afresh on each run, so both values act on those found below the
    // ship at that moment.
    for (const Ptr<BuildAreaLineConfigForIsometric>& config :
         ship->Owner()->FindAllInChildren<BuildAreaLineConfigForIsometric>()) {
      if (on) {
        BuildAreaLineConfigForIsometric::Register(config);
      } else {
        BuildAreaLineConfigForIsometric::UnRegister(config);
      }
    }
  }
};

DESCRIBE(DRBuildAreaEnable, "Project.Tarnwick.DataRenderer").Relied(FIELD(dataProvider));

/// Shows a seed on a planting plot while it is chosen.
class DRPlantingPreview : public DataRenderer {
  REFLECTED(DRPlantingPreview);

  Input<Int64> uidDataProvider;
  Input<Int64> seedTidDataProvider;

  Weak<PlantingUIHelper> m_Helper;

  // A plot that is not there yet is no error: the helper stays empty and Execute looks again. A
  // plot that exists without the planting form throws. A missing uid is looked up as 0.
  void FindHelper() {
    const Ptr<SpriteAlive> plot = SpriteAlive::GetSpriteByUid(static_cast<int32_t>(uidDataProvider.Or(0)));
    if (!plot) return;
    m_Helper = plot->Owner()->FindComponent<PlantingUIHelper>();
    if (!m_Helper)
      throw std::runtime_error(Format("DRPlantingPreview: the plot {0} has no planting form", plot->Owner()->Name()));
  }
  void Initialize() override {
    Watch(uidDataProvider, seedTidDataProvider);
    FindHelper();
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    // Also covers a helper that has been destroyed since, as the weak reference is then empty.
    if (!m_Helper) FindHelper();
    const Ptr<PlantingUIHelper> helper = m_Helper;
    if (!helper) return;
    const int64_t seed = seedTidDataProvider.Or(0);
    if (helper->state) helper->state->SetValue(true);
    // A seed below 1 means none is chosen, so -1 and a missing value are both written as 0, the
    // value Dispose leaves behind.
    if (helper->previewSeedTid) helper->previewSeedTid->SetValue(seed < 1 ? int64_t{0} : seed);
  }
  void Dispose() override {
    // Emptying the reference first makes a second Dispose do nothing and lets a later Execute find
    // the plot anew. The seed is cleared before the state is switched off, the reverse of Execute;
    // without this the plot would keep showing the preview after the renderer is gone.
    if (const Ptr<PlantingUIHelper> helper = std::exchange(m_Helper, nullptr)) {
      if (helper->previewSeedTid) helper->previewSeedTid->SetValue(int64_t{0});
      if (helper->state) helper->state->SetValue(false);
    }
  }
};

DESCRIBE(DRPlantingPreview, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(uidDataProvider), "地块唯一编号")
    .Relied(FIELD(seedTidDataProvider), "种子编号");

/// Gives the highlight controller on its object a group.
class DRSetSpriteBuildHighlightExtId : public WatchingRenderer {
  REFLECTED(DRSetSpriteBuildHighlightExtId);

  Input<Int64> dpId;

  void Execute() override {
    // Without a highlight controller on the object the id is dropped silently, and it is not kept
    // for a controller added later.
    if (const Ptr<SpriteBuildHighlightExt> highlight = Owner()->FindComponent<SpriteBuildHighlightExt>()) {
      highlight->SetHighlightId(*dpId, true);
    }
  }
};

DESCRIBE(DRSetSpriteBuildHighlightExtId, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpId), "高亮编号");

/// Sets the highlight group that resource sprites pass on when they next apply theirs.
class DRSetSpriteResourceBuildHighlightId : public WatchingRenderer {
  REFLECTED(DRSetSpriteResourceBuildHighlightId);

  Input<Int64> dpId;

  // One static value shared by all resource sprites: the last renderer to write wins, and it stays
  // after this renderer is gone. Writing it touches no sprite by itself.
  void Execute() override { SpriteResource::BuildHighlightId = *dpId; }
};

DESCRIBE(DRSetSpriteResourceBuildHighlightId, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpId), "高亮编号");

}  // namespace project
