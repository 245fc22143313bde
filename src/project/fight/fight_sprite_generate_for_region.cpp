#include "base/math/numbers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource_manager.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/scene/region.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/fight/fight_calculate.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// Spreads the sprites of an area over random free places of its region: a sprite that starts without a stored place,
/// or dies, is given one, which the server keeps. Free means clear of the scene's placed buildings and of the area's
/// other sprites, and near one of those when there are any.
class FightSpriteGenerateForRegion : public Component {
  REFLECTED(FightSpriteGenerateForRegion);

 public:
  /// Scene units; the build grid's cell.
  Vec2 gridSize{0.6f, 0.3f};
  float minDistance = 0.4f;
  float maxDistance = 1.0f;

  /// Scene units; the cell of every exclusion and of the sprites' own footprints.
  static constexpr Vec2 kFineCellSize{0.1f, 0.05f};

  /// A free place for the sprite, in world coordinates.
  bool GenerationPosition(Ptr<SpriteFight> sprite, Vec2& point) {
    const Ptr<Region> region = m_Region.Get();
    if (!sprite || !region) return false;
    const std::optional<Grid> ownGrid = GridOf(*sprite);
    const int32_t own = ownGrid ? ownGrid->size : 0;
    const int64_t sceneTid = SceneTid::TidOf(sprite);
    std::vector<Vec2i> excludePoints;
    std::vector<Vec2i> excludeSizes;
    ExcludeBuildings(sceneTid, excludePoints, excludeSizes);

    std::vector<Vec2> centres;
    for (const Weak<SpriteFight>& each : m_SpriteAliveList) {
      const Ptr<SpriteFight> neighbour = each.Get();
      if (!neighbour || Same(neighbour, sprite) || !neighbour->Active()) continue;
      const Vec3 position = neighbour->Position();
      centres.push_back(position.XY());
      if (const std::optional<Grid> grid = GridOf(*neighbour)) {
        const Vec3 local = grid->local;
        excludePoints.push_back({RoundCell((position.x + local.x) / kFineCellSize.x),
                                 RoundCell((position.y + local.y) / kFineCellSize.y - static_cast<float>(grid->size))});
        excludeSizes.push_back({grid->size, grid->size});
      }
    }
    if (centres.empty()) return region->RandomPoint(kFineCellSize, {own, own}, excludePoints, excludeSizes, point);
    const Vec2 centre = At(centres, FightCalculate::Draw(0, static_cast<int32_t>(std::ssize(centres))));
    return region->RandomPoint(centre, minDistance, maxDistance, kFineCellSize, {own, own}, excludePoints, excludeSizes,
                               point);
  }

  /// The regeneration request of a managed sprite: at its first start and at each death.
  void Generation(Ptr<SpriteFight> sprite) {
    if (!sprite) return;
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    if (sprite->Active()) {
      if (persistence) {
        if (const auto stored = persistence->GetSpritePosition(SceneTid::TidOf(sprite), sprite->uidInScene)) {
          sprite->SetPosition({stored->x, stored->y, stored->z});
          return;
        }
      }
      Vec2 point;
      if (GenerationPosition(sprite, point)) {
        const Vec3 place = PlaceOf(*sprite, point);
        if (persistence) persistence->SetSpritePosition(sprite->uidInScene, {place.x, place.y, place.z});
        sprite->SetPosition(place);
        return;
      }
      sprite->SetActive(false);
      return;
    }
    // Dead, or not yet reborn: the place is taken at the next start.
    Vec2 point;
    if (!GenerationPosition(sprite, point) || !persistence) return;
    const Vec3 place = PlaceOf(*sprite, point);
    persistence->SetSpritePosition(sprite->uidInScene, {place.x, place.y, place.z});
  }

 protected:
  void OnCreated() override {
    m_SpriteAliveList.clear();
    for (const Ptr<SpriteFight>& sprite : Owner()->FindAllInChildren<SpriteFight>())
      m_SpriteAliveList.emplace_back(sprite);
    for (size_t i = m_SpriteAliveList.size(); i-- > 0;) {
      const Ptr<SpriteFight> sprite = m_SpriteAliveList[i].Get();
      if (!sprite || sprite->GetFlushTime().y <= 0)
        m_SpriteAliveList.erase(m_SpriteAliveList.begin() + std::ptrdiff_t(i));
    }
    for (const Weak<SpriteFight>& each : m_SpriteAliveList)
      if (const Ptr<SpriteFight> sprite = each.Get(); sprite->uidInScene >= 1) Manage(*sprite);
    SpriteBase::OnSpriteAdd.Add(this, &FightSpriteGenerateForRegion::OnSpriteAdd);
    SpriteBase::OnSpriteRemove.Add(this, &FightSpriteGenerateForRegion::OnSpriteRemove);
    m_Region = Owner()->FindComponent<Region>();
  }
  void OnDestroyed() override {
    SpriteBase::OnSpriteAdd.Remove(this, &FightSpriteGenerateForRegion::OnSpriteAdd);
    SpriteBase::OnSpriteRemove.Remove(this, &FightSpriteGenerateForRegion::OnSpriteRemove);
    for (const Weak<SpriteFight>& each : m_SpriteAliveList)
      if (const Ptr<SpriteFight> sprite = each.Get()) sprite->OnFlush = nullptr;
    m_SpriteAliveList.clear();
  }

 private:
  /// Halves to even; what is not finite is the smallest cell.
  static int32_t RoundCell(double value) {
    return std::isfinite(value) ? RoundToInt32(value) : std::numeric_limits<int32_t>::min();
  }

  /// A sprite's own cell, from its isometric grid marker: a square of `size` fine cells whose bottom cell is at the
  /// marker's local position.
  struct Grid {
    Vec3 local;
    int32_t size = 0;
  };
  /// The marker under the sprite's root, found by its registered name: the building grids come after the fights.
  static std::optional<Grid> GridOf(const SpriteBase& sprite) {
    static const TypeInfo* const kMarker = TypeRegistry::Find("Project.Scene.SpriteGridForIsometric");
    const FieldInfo* found = kMarker ? kMarker->FindField("size") : nullptr;
    const FieldInfo* const size = found && &found->Type() == &TypeOf<int32_t>() ? found : nullptr;
    const Ptr<SceneObject> root = sprite.Root() ? sprite.Root() : sprite.Owner();
    if (!size || !root) return std::nullopt;
    for (const Ptr<Component>& each : root->FindAllInChildren<Component>(Inactive::Include)) {
      if (!each->GetTypeInfo().IsA(*kMarker)) continue;
      return Grid{each->GetTransform()->LocalPosition(), *static_cast<const int32_t*>(size->In(*each))};
    }
    return std::nullopt;
  }

  void Manage(SpriteFight& sprite) {
    sprite.OnFlush = [self = Weak<FightSpriteGenerateForRegion>(this)](Ptr<SpriteFight> flushed) {
      if (const Ptr<FightSpriteGenerateForRegion> generator = self.Get()) generator->Generation(flushed);
    };
  }

  void OnSpriteAdd(Ptr<SpriteBase> added) {
    const Ptr<SpriteFight> sprite = As<SpriteFight>(added);
    if (!sprite || sprite->uidInScene < 1 || sprite->GetFlushTime().y < 1) return;
    const Ptr<FightSpriteGenerateForRegion> nearest =
        sprite->Owner() ? sprite->Owner()->FindInParents<FightSpriteGenerateForRegion>(Inactive::Include) : nullptr;
    if (!Same(nearest, this)) return;
    if (std::ranges::any_of(m_SpriteAliveList, [&](const Weak<SpriteFight>& each) { return Same(each, sprite); }))
      return;
    Manage(*sprite);
    m_SpriteAliveList.emplace_back(sprite);
  }
  void OnSpriteRemove(Ptr<SpriteBase> removed) {
    const Ptr<SpriteFight> sprite = As<SpriteFight>(removed);
    if (!sprite) return;
    const auto listed =
        std::ranges::find_if(m_SpriteAliveList, [&](const Weak<SpriteFight>& each) { return Same(each, sprite); });
    if (listed == m_SpriteAliveList.end()) return;
    sprite->OnFlush = nullptr;
    m_SpriteAliveList.erase(listed);
  }

  /// The buildings of the logic runtime that stand in that scene, in fine cells. Both the point and the size are in
  /// fine cells, as the region reads them.
  void ExcludeBuildings(int64_t sceneTid, std::vector<Vec2i>& points, std::vector<Vec2i>& sizes) const {
    const Ptr<tarnwick::TarnwickManager> logic = tarnwick::TarnwickManager::Instance();
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!logic || !resources) return;
    using Code = logic::DynamicPropertyCode;
    for (const auto& [uid, entity] : *logic->GetEntities()) {
      const Ref<Boolean> shown = entity->GetDynamicProperty<Boolean>(Code::SHOW_IN_SCENE);
      const Ref<Int64> scene = entity->GetDynamicProperty<Int64>(Code::SCENE_TID);
      const Ref<Vector3> position = entity->GetDynamicProperty<Vector3>(Code::POSITION_IN_SCENE);
      const Ref<Int64> capsule = entity->GetDynamicProperty<Int64>(Code::CAPSULE_RESOURCE_UID);
      if (!shown || !shown->Value() || !scene || scene->Value() != sceneTid || !position || !capsule) continue;
      const Ref<Resource> resource = resources->GetResource(capsule->Value());
      if (!resource) continue;
      Vec2 at = position->Value().XY();
      if (const Ref<Vector3> offset = entity->GetDynamicProperty<Vector3>(Code::OFFSET_IN_SCENE_FOR_MESH))
        at = at + offset->Value().XY();
      const auto row = ResourceSceneEditTable::Get(resource->Tid());
      const Vec2i footprint = row ? row->size : Vec2i{};
      points.push_back({RoundCell(at.x / kFineCellSize.x), RoundCell(at.y / kFineCellSize.y)});
      sizes.push_back({footprint.x * RoundCell(gridSize.x / kFineCellSize.x),
                       footprint.y * RoundCell(gridSize.y / kFineCellSize.y)});
    }
  }

  /// Where the sprite stands, in scene coordinates, for a free place whose bottom cell is at `point`.
  Vec3 PlaceOf(const SpriteFight& sprite, Vec2 point) const {
    Vec2 place = point;
    if (const std::optional<Grid> grid = GridOf(sprite)) {
      const Vec3 local = grid->local;
      place.x -= local.x;
      place.y = place.y - local.y + 0.05f * static_cast<float>(grid->size);
    }
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<Scene> scene = GetScene();
    if (scenes && scene) {
      const Vec3 offset = scenes->GetOffset(scene->Handle());
      place.x -= offset.x;
      place.y -= offset.y;
    }
    return {place.x, place.y, 0};
  }

  std::vector<Weak<SpriteFight>> m_SpriteAliveList;
  Weak<Region> m_Region;
};

DESCRIBE(FightSpriteGenerateForRegion, "Project.Fight")
    .Field(FIELD(gridSize))
    .Field(FIELD(minDistance))
    .Field(FIELD(maxDistance));

}  // namespace project
