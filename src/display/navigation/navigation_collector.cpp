/*
 * Gathers what a navigation mesh is built from, and the rectangle it covers. SourceWalk goes depth
 * first through the surface's own object or all the scene's roots, and turns each accepted
 * collider or provider into a source in the surface's space. CalculateDefault then unites the
 * extents of those sources. The virtual methods only forward to the static defaults, which can be
 * called without a collector.
 */
#include "display/navigation/navigation_collector.h"

#include "display/navigation/navigation_modifier.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/composite_collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(NavigationCollector, "Engine");

namespace {

/// Whether a composite beside its body has taken it in.
bool IsMergedAway(const Collider& collider) {
  if (!collider.UsedByComposite()) return false;
  const Ptr<PhysicsBody> body = collider.AttachedBody();
  const Ptr<CompositeCollider> composite = body ? body->Owner()->FindComponent<CompositeCollider>() : nullptr;
  return composite && composite->Enabled();
}

class SourceWalk {
 public:
  // Only the surface's position is taken off; its rotation and scale play no part. With the
  // surface at (10, 5), the world point (12, 5) becomes (2, 0).
  SourceWalk(NavigationSurface& surface, std::vector<NavigationSource>& sources)
      : m_Surface(surface),
        m_Sources(sources),
        m_ToSurface{.origin = -surface.GetTransform()->Position()},
        m_Volume(Rect::FromCenter(surface.center, surface.size)) {}

  void Visit(SceneObject& object) {
    // An inactive object ends the walk here, so its descendants are left out too.
    if (!object.IsActive()) return;
    const std::span<const Ref<Component>> view = object.ComponentsView();
    // Walks a copy, because Take calls virtual provider code, which might add or remove components
    // of this object.
    for (const Ptr<Component> component : std::vector<Ptr<Component>>(view.begin(), view.end()))
      Take(object, component);
    for (const Ptr<SceneObject> child : object.Children()) Visit(*child);
  }

 private:
  void Take(const SceneObject& object, Ptr<Component> component) {
    if (!component->Enabled()) return;
    const auto collider = dynamic_cast<const Collider*>(component.Get());
    const auto provider = dynamic_cast<const NavigationSourceProvider*>(component.Get());
    if (!collider && !provider) return;
    if (collider && IsMergedAway(*collider)) return;

    const Ptr<NavigationModifier> modifier = NavigationModifier::For(object);
    if (modifier && modifier->ignoreFromBuild) return;
    const bool overridden = modifier && modifier->overrideArea;
    // A trigger stops nothing, and is no ground either, unless it is told what it is.
    if (collider && collider->IsTrigger() && !overridden) return;

    NavigationSource source{.component = component, .area = overridden ? modifier->area : m_Surface.defaultArea};
    // Applied right to left: from the component's space to the world, then to the surface.
    const Affine space = m_ToSurface * component->GetTransform()->LocalToWorld();
    if (collider) source.shape = collider->ShapeIn(space);
    if (provider) provider->CollectNavigationAreas(space, source.areas);
    // Comes last, since the extent needs both the shape and the areas. A source that overlaps the
    // volume is taken whole, not cut to it.
    if (m_Surface.collectObjects == CollectObjects::Volume && !source.Extent().Overlaps(m_Volume)) return;
    m_Sources.push_back(std::move(source));
  }

  NavigationSurface& m_Surface;
  std::vector<NavigationSource>& m_Sources;
  Affine m_ToSurface;
  Rect m_Volume;
};

}  // namespace

Rect NavigationSource::Extent() const {
  Rect extent = shape.Extent();
  // Tells whether extent holds anything yet. Without it, the empty rectangle would count as a
  // point at the origin: areas from (3, 3) to (5, 4) would give an extent starting at (0, 0).
  bool any = extent != Rect{};
  for (const Contour& piece : areas) {
    for (const Vec2 point : piece) {
      const Rect dot{point.x, point.y, 0, 0};
      extent = any ? extent.Union(dot) : dot;
      any = true;
    }
  }
  return extent;
}

void NavigationCollector::CollectSources(Ptr<NavigationSurface> surface, std::vector<NavigationSource>& sources) {
  CollectDefault(surface, sources);
}

void NavigationCollector::CalculateWorldBounds(Ptr<NavigationSurface> surface,
                                               const std::vector<NavigationSource>& sources,
                                               NavigationBuildState& state) {
  CalculateDefault(surface, sources, state);
}

void NavigationCollector::CollectDefault(Ptr<NavigationSurface> surface, std::vector<NavigationSource>& sources) {
  SourceWalk walk(*surface, sources);
  // Visits the surface's own object as well as its descendants.
  if (surface->collectObjects == CollectObjects::Children) return walk.Visit(*surface->Owner());
  // Volume mode walks the whole scene too; Take does the filtering.
  for (const Ptr<SceneObject> root : surface->GetScene()->Roots()) walk.Visit(*root);
}

void NavigationCollector::CalculateDefault(Ptr<NavigationSurface> surface, const std::vector<NavigationSource>& sources,
                                           NavigationBuildState& state) {
  if (surface->collectObjects == CollectObjects::Volume) return;
  std::optional<Rect> extent;
  for (const NavigationSource& source : sources) {
    const Rect own = source.Extent();
    // An empty source would otherwise stretch the bounds to the origin.
    if (own == Rect{}) continue;
    extent = extent ? extent->Union(own) : own;
  }
  // With no extent at all, state keeps the bounds it came with. The new ones are in the surface's
  // space, as the sources are.
  if (extent) state.worldBounds = Bounds::FromMinMax(ToVec3(extent->Min()), ToVec3(extent->Max()));
}

}  // namespace display
