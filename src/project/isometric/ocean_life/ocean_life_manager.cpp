/*
 * Fills a box around the ship with drifting sea life and replaces what drifts out of it. Once the
 * ship's display and combined outline are ready, the manager turns the outline into a convex hull,
 * derives the box from it and creates lives by density. A life gets its object from the idle map
 * or from an asynchronous load, and is then placed at random. Updates move the lives; one that
 * leaves the box goes back to the idle pools and a new one is created. The pools and the list of
 * preventers are static, so they are not tied to one manager. A listed preventer holds back the
 * start and hides lives already placed.
 */
#include "project/isometric/ocean_life/ocean_life_manager.h"

#include "project/fight/sprite/sprite_base.h"

#include "base/system/random.h"
#include "display/physics/collider.h"
#include "display/physics/colliders.h"
#include "engine/assets/template.h"
#include "engine/frame/frame.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "project/utility/line_utility.h"

namespace project {
namespace {

/// Tries for a free place of a Mid life.
constexpr int kMidTries = 50;

// Vectors of length 1e-5 or less give zero, which avoids a division by zero; callers then get no
// movement from an unset direction.
Vec3 Normalized(Vec3 v) { return v.Length() > 1e-5f ? v / v.Length() : Vec3{}; }

// Positive when o, a, b turn left, negative when they turn right, 0 when they lie on one line:
// (0,0), (1,0), (1,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

DESCRIBE_ENUM(OceanLifeType, "Project.Scene.OceanLifeManager", Top, Mid, Bot);
DESCRIBE(OceanLifeInfo, "Project.Scene").Field(FIELD(type)).Field(FIELD(selfDirection)).Field(FIELD(selfVelocity));
DESCRIBE(OceanLifePrevent, "Project.Scene");
DESCRIBE(OceanLifeManager::AssetWithWeight, "Project.Scene.OceanLifeManager").Field(FIELD(asset)).Field(FIELD(weight));
DESCRIBE(OceanLifeManager, "Project.Scene")
    .Field(FIELD(dpForSailingState))
    .Field(FIELD(assets))
    .Field(FIELD(sailVelocity))
    .Field(FIELD(sailDirection))
    .Field(FIELD(expansionDistance))
    .Field(FIELD(shipExpansionDistance))
    .Field(FIELD(topSpeedFactor))
    .Field(FIELD(lifeDensity))
    .Field(FIELD(interactionTagId));

void OceanLifePrevent::OnEnabled() {
  // The list is changed before the manager is told, because UpdatePreventState reads whether the
  // list is empty.
  OceanLifeManager::AddToPreventList(this);
  if (const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance()) manager->UpdatePreventState();
}

void OceanLifePrevent::OnDisabled() {
  OceanLifeManager::RemoveFromPreventList(this);
  if (const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance()) manager->UpdatePreventState();
}

// Lives

std::vector<Ref<OceanLife>>& OceanLife::IdleOceanLifePool() {
  // Allocated once and never freed, so no destructor runs on it at program exit.
  static auto* pool = new std::vector<Ref<OceanLife>>;
  return *pool;
}

// Reuses the most recently recycled life when there is one. Only the state reset here is fresh;
// the caller must set the asset index and root, and Place sets the type and own velocity.
Ref<OceanLife> OceanLife::Take() {
  auto& idle = IdleOceanLifePool();
  if (idle.empty()) return Make<OceanLife>();
  Ref<OceanLife> life = idle.back();
  idle.pop_back();
  life->pos = {};
  life->Disable = false;
  life->Initialized = false;
  life->m_Visible = true;
  life->lifeObj = nullptr;
  return life;
}

void OceanLife::SetVisible(bool visible) {
  if (m_Visible == visible) return;
  m_Visible = visible;
  // Disable outranks visibility: a disabled life stays inactive even when SetVisible(true) is
  // called on it.
  if (lifeObj) lifeObj->SetActive(m_Visible && !Disable);
}

// Leaves the life uninitialized until Place runs, which is at once for an idle object but may be
// later for a load. Tick skips the life until then.
void OceanLife::Initialize() {
  Initialized = false;
  const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance();
  if (!manager) return;
  std::vector<Weak<SceneObject>>* idle = OceanLifeManager::IdleAssetObjMap().Find(assetIndex);
  while (idle && !idle->empty()) {
    const Ptr<SceneObject> object = idle->back();
    idle->pop_back();
    // The idle list holds weak references, so an object destroyed in the meantime is dropped and
    // the next one tried.
    if (!object) continue;
    lifeObj = object;
    Place(object);
    return;
  }
  // ChooseAsset returns 0 even for an empty asset list, so the index has to be checked before it
  // is used.
  if (assetIndex < 0 || assetIndex >= std::ssize(manager->assets)) return;
  // The callback holds a strong reference, which keeps the life alive until the load ends. The
  // manager is looked up again there, since it may have gone by then.
  orvanta::AssetManager::LoadAssetAsync<Template>(
      manager->assets[assetIndex].asset, [life = Ref<OceanLife>(this)](Ref<Template> loaded) {
        const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance();
        if (!loaded || !manager) return;
        if (life->lifeObj) Destroy(life->lifeObj);
        const Ptr<SceneObject> object = loaded->Instantiate(manager->Component::Owner());
        object->GetTransform()->SetLocalPosition(life->pos);
        life->lifeObj = object;
        life->Place(object);
      });
}

// Shared end of both paths in Initialize. It reads the life's type from the object first, because
// only Mid lives are bound to places clear of the ship.
void OceanLife::Place(Ptr<SceneObject> object) {
  const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance();
  if (!manager) return;
  if (const Ptr<OceanLifeInfo> info = object->FindComponent<OceanLifeInfo>()) {
    type = info->type, selfDirection = info->selfDirection, selfVelocity = info->selfVelocity;
  } else {
    type = OceanLifeType::Bot, selfDirection = manager->sailDirection, selfVelocity = 0;
  }
  const Ptr<Transform> parent = root ? Ptr<Transform>(root) : manager->Component::GetTransform();
  object->SetParent(parent->Owner(), engine::Keep::LocalPose);
  object->SetSiblingIndex(parent->Owner()->ChildCount() - 1);
  // Each place tried is the object's too: a Mid life that finds none drifts, hidden, from the last one tried.
  pos = manager->GetRandomPosition();
  object->GetTransform()->SetLocalPosition(pos);
  // The count starts at 1 because one place has already been drawn, so kMidTries places are tested
  // in all before giving up.
  for (int tries = 1; type == OceanLifeType::Mid && !manager->IsValidForMidType(pos.x, pos.y); ++tries) {
    if (tries >= kMidTries) {
      m_Visible = false;
      Disable = true;
      // Marked as initialized although hidden, so that Tick keeps moving it and OnSail can replace
      // it once it leaves the box.
      Initialized = true;
      object->SetActive(false);
      return;
    }
    pos = manager->GetRandomPosition();
    object->GetTransform()->SetLocalPosition(pos);
  }
  if (manager->sailingState()) {
    const Vec3 step = Normalized(manager->sailDirection) * manager->sailVelocity;
    // While sailing, the life is pushed ahead along the sail direction to the last step still
    // accepted, so it has the longest way to drift back. With a step of 2 in x, a start at 3 and a
    // limit of 10, it goes 5, 7, 9 and stops. A zero step would never end the loop.
    if (step.Length() > 0) {
      while (manager->CheckBounds(pos.x + step.x, pos.y + step.y, pos.z + step.z)) pos += step;
    }
    object->GetTransform()->SetLocalPosition(pos);
  }
  // Ocean life is culled by its manager, not by the view.
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    sprite->SetAllowCheckInView(false);
    sprite->SetVisible(true);
    sprite->SetRenderState(true);
  }
  m_Visible = true;
  Disable = false;
  Initialized = true;
  object->SetActive(m_Visible);
}

void OceanLife::Tick() {
  if (!Initialized || !lifeObj) return;
  const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance();
  if (!manager) {
    Recycle();
    return;
  }
  Vec3 v = Normalized(selfDirection) * selfVelocity;
  if (manager->sailingState()) v -= Normalized(manager->sailDirection) * manager->sailVelocity;
  if (type == OceanLifeType::Top) v *= manager->topSpeedFactor;
  pos = lifeObj->GetTransform()->LocalPosition() + v * engine::Frame::Delta();
  lifeObj->GetTransform()->SetLocalPosition(pos);
  // Disabling is lasting: Tick does not test the life again but still moves it, hidden, until
  // OnSail finds it out of bounds.
  if (type == OceanLifeType::Mid && !Disable && !CheckValidForPhysics()) {
    Disable = true;
    SetVisible(false);
    lifeObj->SetActive(false);
  }
}

// Separates the life from its object and stores both for reuse. The object is filed under the
// asset index, so that index must not change while the life holds it. A life without an object
// only returns to the pool.
void OceanLife::Recycle() {
  IdleOceanLifePool().emplace_back(this);
  if (!lifeObj) return;
  lifeObj->SetActive(false);
  OceanLifeManager::IdleAssetObjMap()[assetIndex].push_back(lifeObj);
  lifeObj = nullptr;
}

// Answers false only when a touched collider carries the manager's interaction tag id. If the
// object, its trigger or the manager is absent, nothing can be tested and the life counts as
// valid.
bool OceanLife::CheckValidForPhysics() const {
  if (!lifeObj) return true;
  const Ptr<fight_scene::component::TriggerAttach2D> trigger =
      lifeObj->FindInChildren<fight_scene::component::TriggerAttach2D>();
  const Ptr<OceanLifeManager> manager = OceanLifeManager::Instance();
  if (!trigger || !manager) return true;
  const auto& colliders = trigger->TriggerList();
  for (auto collider = colliders.rbegin(); collider != colliders.rend(); ++collider) {
    if (!*collider) continue;
    for (const Ptr<InteractionTag>& tag : (*collider)->FindComponents<InteractionTag>()) {
      if (tag->interactionTagId == manager->interactionTagId) return false;
    }
  }
  return true;
}

// The manager

std::vector<Ref<OceanLife>>& OceanLifeManager::OceanLifePool() {
  static auto* pool = new std::vector<Ref<OceanLife>>;
  return *pool;
}

OrderedMap<int, std::vector<Weak<SceneObject>>>& OceanLifeManager::IdleAssetObjMap() {
  static auto* map = new OrderedMap<int, std::vector<Weak<SceneObject>>>;
  return *map;
}

std::vector<Weak<OceanLifePrevent>>& OceanLifeManager::PreventComponentList() {
  static auto* list = new std::vector<Weak<OceanLifePrevent>>;
  return *list;
}

void OceanLifeManager::AddToPreventList(Ptr<OceanLifePrevent> comp) {
  auto& list = PreventComponentList();
  // One entry for each component, so a single removal is enough to lift its prevention.
  if (std::ranges::none_of(list, [&](const auto& each) { return each.Get() == comp.Get(); })) list.emplace_back(comp);
}

void OceanLifeManager::RemoveFromPreventList(Ptr<OceanLifePrevent> comp) {
  // Dead entries go too: any entry left in the list, even an expired one, would still count as
  // prevention.
  std::erase_if(PreventComponentList(), [&](const auto& each) { return !each || each.Get() == comp.Get(); });
}

bool OceanLifeManager::Box::Contains(Vec3 point) const {
  const Vec3 low = center - extents, high = center + extents;
  return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
         point.z <= high.z;
}

void OceanLifeManager::OnCreated() {
  if (!s_Instance) s_Instance = this;
}

void OceanLifeManager::OnDestroyed() { s_Instance = nullptr; }

void OceanLifeManager::OnEnabled() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  if (scenes && scenes->IsShipScene()) m_StartUp = orvanta::RoutineUtility::StartRoutine(this, StartUp(this));
}

void OceanLifeManager::OnUpdate() {
  // Nothing moves before TryStart has succeeded, nor after Recycle.
  if (m_Initialized) OnSail();
}

// Repeats the attempt once a frame, since the display, the collider combination and the preventers
// each become ready in their own time.
Routine OceanLifeManager::StartUp(OceanLifeManager* self) {
  while (!self->TryStart()) co_await Wait::NextFrame();
}

// Stores nothing until every condition holds, so a failed attempt can simply be repeated.
bool OceanLifeManager::TryStart() {
  if (!PreventComponentList().empty()) return false;
  const Ptr<Scene> scene = GetScene();
  Ptr<ShipDisplayForIsometric> display;
  for (const Weak<ShipDisplayForIsometric>& listed : ShipDisplayForIsometric::Instances()) {
    if (listed && Same(listed->GetScene(), scene)) {
      display = listed;
      break;
    }
  }
  if (!display || !display->IsRunning() || display->IsLoading()) return false;
  const Ptr<PolygonColliderCombine2D> combine =
      display->Owner()->FindInParents<PolygonColliderCombine2D>(Inactive::Include);
  if (!combine || !combine->IsRunning() || !combine->LoadOver()) return false;
  std::vector<Vec2> points;
  if (!ReadOutline(points)) return false;
  m_ShipDisplay = display;
  m_Combine = combine;
  // Later combinations of the colliders change the outline, so the layout follows them for as long
  // as this subscription is held.
  m_BoundChange = combine->OnCombine.Subscribe([this] {
    std::vector<Vec2> outline;
    if (ReadOutline(outline)) OnBoundChange(outline);
  });
  // The outline's points are used unchanged as the manager's local coordinates, so the manager
  // moves to the display's position before any life is placed.
  GetTransform()->SetPosition(display->GetTransform()->Position());
  InitFromOutline(points);
  return true;
}

// Appends the points of all contours to one list without marking where one ends; that suits the
// hull, which ignores their order. False means no collider was found, while a collider without
// points still gives true.
bool OceanLifeManager::ReadOutline(std::vector<Vec2>& points) const {
  const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay;
  Ptr<PolygonCollider> collider;
  // During TryStart the display is not stored yet, so the first read goes through the search by
  // scene below.
  if (display) {
    collider = display->Owner()->FindComponent<PolygonCollider>();
  } else {
    for (const Weak<ShipDisplayForIsometric>& listed : ShipDisplayForIsometric::Instances()) {
      if (listed && Same(listed->GetScene(), GetScene())) {
        collider = listed->Owner()->FindComponent<PolygonCollider>();
        break;
      }
    }
  }
  if (!collider) return false;
  for (const Contour& path : collider->GetPaths()) points.insert(points.end(), path.begin(), path.end());
  return true;
}

bool OceanLifeManager::sailingState() const {
  if (!dpForSailingState) return false;
  // A missing value or one that is not a Boolean counts as not sailing.
  const auto sailing = As<Boolean>(dpForSailingState->Value());
  return sailing && sailing->Value();
}

void OceanLifeManager::Layout(const std::vector<Vec2>& points) {
  m_PolygonBound = SimplifyPolygon(points);
  m_Bounds = GetPolygonBounds(m_PolygonBound);
  // Grows the box on every side: a hull from -4 to 6 in x with an expansion of 10 gives centre 1
  // and half width 15, so -14 to 16. The flat outline gets its depth in z only from this.
  m_Bounds.extents += Vec3{expansionDistance, expansionDistance, expansionDistance};
}

void OceanLifeManager::InitFromOutline(const std::vector<Vec2>& points) {
  if (!points.empty()) {
    Layout(points);
    // Extents are half sizes, hence the doubling. Half sizes 5 and 3.5 at density 0.25 give 10 * 7
    // * 0.25 = 17.5, rounded up to 18 lives.
    m_MaxCount = static_cast<int>(std::ceil(lifeDensity * m_Bounds.extents.x * 2 * m_Bounds.extents.y * 2));
    InitOceanLife();
  }
  // Set even for an empty outline, so updates run and OnBoundChange can supply lives later.
  m_Initialized = true;
}

void OceanLifeManager::InitOceanLife() {
  for (int i = 0; i < m_MaxCount; ++i) CreateOceanLife();
}

int OceanLifeManager::ChooseAsset() const {
  float total = 0;
  for (const AssetWithWeight& each : assets) total += each.weight;
  // The draw uses the full total, not the truncated sums. Weights 1.5 and 2.5 total 4 but sum to 1
  // and 3: a draw of 0.5 picks index 0, 2 picks index 1, and 3.4 falls through to index 0.
  const float r = Random::Shared().Float(0, total);
  // The running sum takes each weight truncated toward zero, as the scenes' weights were chosen for: a weight below 1
  // adds nothing to it, and a draw past every sum picks the first template.
  int32_t sum = 0;
  for (int index = 0; index < std::ssize(assets); ++index) {
    sum += ToInt32(assets[index].weight);
    if (r < sum) return index;
  }
  return 0;
}

void OceanLifeManager::CreateOceanLife() {
  const Ref<OceanLife> life = OceanLife::Take();
  // Index and root must be set before Initialize, which looks up the object by the index and may
  // place it under the root at once.
  life->assetIndex = ChooseAsset();
  life->root = Component::GetTransform();
  OceanLifePool().push_back(life);
  life->Initialize();
}

Vec3 OceanLifeManager::GetRandomPosition() const {
  const Vec3 low = m_Bounds.center - m_Bounds.extents, high = m_Bounds.center + m_Bounds.extents;
  const float x = Random::Shared().Float(low.x, high.x);
  const float y = Random::Shared().Float(low.y, high.y);
  return {x, y, 0};
}

// Accepts a place only if no hull edge is crossed along the sail direction and every edge is
// farther away than shipExpansionDistance. Without a hull no place is valid, so Mid lives stay
// hidden.
bool OceanLifeManager::IsValidForMidType(float x, float y) const {
  const auto n = m_PolygonBound.size();
  if (n < 3) return false;
  const Vec2 point{x, y}, through = point + Vec2{sailDirection.x, sailDirection.y};
  for (size_t i = 0; i < n; ++i) {
    // The modulo closes the hull: with 4 points, the last edge runs from point 3 to point 0.
    const Vec2 a = m_PolygonBound[i], b = m_PolygonBound[(i + 1) % n];
    if (LineUtility::LineSegmentCrossPoint(point, through, a, b, 0)) return false;
    if (LineUtility::Distance(point, a, b) <= shipExpansionDistance) return false;
  }
  return true;
}

void OceanLifeManager::OnSail() {
  auto& pool = OceanLifePool();
  // Walks backwards so that erasing an entry does not shift those still to come, and replacements
  // appended at the end are not visited in this pass.
  for (auto index = std::ssize(pool) - 1; index >= 0; --index) {
    if (index >= std::ssize(pool)) continue;
    const Ref<OceanLife> life = pool[index];
    life->Tick();
    if (CheckBounds(life->pos.x, life->pos.y, life->pos.z)) continue;
    // Removed from the active pool before it is recycled, because CreateOceanLife takes the last
    // idle life, which may be this very one; otherwise it could be listed twice.
    pool.erase(pool.begin() + index);
    life->Recycle();
    CreateOceanLife();
  }
}

void OceanLifeManager::OnBoundChange(const std::vector<Vec2>& points) {
  if (points.empty()) return;
  Layout(points);
  for (const Ref<OceanLife>& life : OceanLifePool()) {
    // The new hull may now cover places that were free before. Mid lives caught by it are
    // disabled, not moved.
    if (life->type == OceanLifeType::Mid && life->Initialized && !IsValidForMidType(life->pos.x, life->pos.y)) {
      life->SetVisible(false);
      life->Disable = true;
      if (life->lifeObj) life->lifeObj->SetActive(false);
    }
  }
  const int target = static_cast<int>(std::ceil(lifeDensity * m_Bounds.extents.x * 2 * m_Bounds.extents.y * 2));
  // The number of lives only grows: from 18, a target of 25 adds 7, while a target of 12 removes
  // none.
  if (target <= m_MaxCount) return;
  const int more = target - m_MaxCount;
  m_MaxCount = target;
  if (!PreventComponentList().empty()) return;
  for (int i = 0; i < more; ++i) CreateOceanLife();
}

// Recomputes visibility from the current list and hull, so it can be called after any change to
// the list. Lives marked Disable stay inactive even when prevention ends.
void OceanLifeManager::UpdatePreventState() {
  if (!m_Initialized) return;
  const bool prevented = !PreventComponentList().empty();
  for (const Ref<OceanLife>& life : OceanLifePool()) {
    life->SetVisible(!prevented && !(life->type == OceanLifeType::Mid && !IsValidForMidType(life->pos.x, life->pos.y)));
  }
}

void OceanLifeManager::Recycle() {
  orvanta::RoutineUtility::StopRoutine(m_StartUp);
  m_Initialized = false;
  m_MaxCount = 0;
  // Lives go first, because recycling moves their objects into the idle map, where the loop below
  // destroys them together with those already idle.
  for (const Ref<OceanLife>& life : std::vector<Ref<OceanLife>>(OceanLifePool())) life->Recycle();
  OceanLifePool().clear();
  for (const auto& [index, objects] : IdleAssetObjMap()) {
    for (const Weak<SceneObject>& object : objects) {
      if (object) Destroy(object);
    }
  }
  IdleAssetObjMap().Clear();
  m_ShipDisplay = nullptr;
  m_BoundChange = {};
  m_Combine = nullptr;
}

// Builds the convex hull, counterclockwise from the leftmost point, with a monotone chain; notches
// are filled and inner points dropped. The square (0,0), (2,0), (2,2), (0,2) with an extra (1,1)
// gives just its four corners. Fewer than 3 points give an empty hull.
std::vector<Vec2> OceanLifeManager::SimplifyPolygon(std::vector<Vec2> points) {
  if (points.size() < 3) return {};
  // Both passes rely on this order by x, then y: the lower side is built left to right and the
  // upper side right to left.
  std::ranges::stable_sort(points, [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> hull;
  for (const Vec2 p : points) {
    while (hull.size() >= 2 && Cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
    hull.push_back(p);
  }
  // Marks the end of the lower chain, so that the second pass cannot remove points from it.
  const size_t k = hull.size();
  for (auto i = std::ssize(points) - 2; i >= 0; --i) {
    const Vec2 p = points[i];
    while (hull.size() > k && Cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
    hull.push_back(p);
  }
  // The second pass ends on the starting point again, so the repeated point is dropped.
  hull.pop_back();
  return hull;
}

OceanLifeManager::Box OceanLifeManager::GetPolygonBounds(const std::vector<Vec2>& points) {
  if (points.empty()) return {};
  Vec2 low = points.front(), high = points.front();
  for (const Vec2 p : points)
    low = {std::min(low.x, p.x), std::min(low.y, p.y)}, high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  // Centre and half sizes, not corners: x from -4 to 6 gives centre 1 and extent 5.
  return {{(low.x + high.x) / 2, (low.y + high.y) / 2, 0}, {(high.x - low.x) / 2, (high.y - low.y) / 2, 0}};
}

}  // namespace project
