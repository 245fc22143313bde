/*
 * Runs the builds of a surface's mesh one at a time, with at most one more promised behind.
 * BuildAsync calls Start, which takes a snapshot and posts it as a job; Finish takes the job's
 * mesh or error, starts the promised build and only then settles the operation. m_Running and
 * m_Next hold the two operations, and both are moved out of the members before they are settled,
 * so that a listener who calls back in finds the surface in its new state.
 */
#include "display/navigation/navigation_surface.h"

#include "display/navigation/navigation_builds.h"
#include "display/navigation/navigation_collector.h"
#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE_ENUM(CollectObjects, "Engine", All, Volume, Children);
DESCRIBE(NavigationSurface, "Engine")
    .Field(FIELD(collectObjects))
    .Field(FIELD(defaultArea))
    .Field(FIELD(agentRadius))
    .Field(FIELD(center))
    .Field(FIELD(size))
    .Field(FIELD(hideEditorLogs));

namespace {

std::vector<Weak<NavigationSurface>> s_ActiveSurfaces;

}  // namespace

std::vector<Ptr<NavigationSurface>> NavigationSurface::ActiveSurfaces() {
  // Surfaces that are gone leave empty weak references, which would otherwise come out as null
  // pointers.
  std::erase_if(s_ActiveSurfaces, [](const Weak<NavigationSurface>& surface) { return !surface; });
  return {s_ActiveSurfaces.begin(), s_ActiveSurfaces.end()};
}

void NavigationSurface::OnEnabled() { s_ActiveSurfaces.emplace_back(this); }

void NavigationSurface::OnDisabled() {
  std::erase_if(s_ActiveSurfaces, [this](const Weak<NavigationSurface>& surface) { return surface.Get() == this; });
}

void NavigationSurface::OnDestroyed() {
  m_Job.reset();
  const Ref<Operation> running = std::exchange(m_Running, nullptr);
  const Ref<Operation> next = std::exchange(m_Next, nullptr);
  const std::string error = Format("{0} was destroyed before its navigation mesh was built", *this);
  if (next) next->Fail(error);
  if (running) running->Fail(error);
}

Ref<Operation> NavigationSurface::BuildAsync() {
  if (m_Running) {
    if (!m_Next) m_Next = Make<Operation>();
    return m_Next;
  }
  // Held in a local as well, because a failing Start replaces m_Running before it returns; the
  // caller still gets the operation that failed.
  const Ref<Operation> operation = m_Running = Make<Operation>();
  Start();
  return operation;
}

Vec2 NavigationSurface::ToSurface(Vec3 world) const { return (world - GetTransform()->Position()).XY(); }

Vec3 NavigationSurface::FromSurface(Vec2 point) const { return GetTransform()->Position() + ToVec3(point); }

void NavigationSurface::Start() {
  try {
    m_Job = NavigationBuilds::Post(*this, TakeSnapshot());
  } catch (const std::exception& error) {
    // Nothing went to the worker; the operation ends here, and one that was promised meanwhile starts afresh.
    const Ref<Operation> failed = std::exchange(m_Running, std::exchange(m_Next, nullptr));
    Log::Error("{0}: {1}", *this, error.what());
    if (m_Running) Start();
    failed->Fail(error.what());
  }
}

NavigationSnapshot NavigationSurface::TakeSnapshot() {
  // The negated test also turns away a NaN.
  if (!(agentRadius >= 0 && IsUsableMeasure(agentRadius)))
    throw Error(Format("the agent radius {0} is not usable", agentRadius));

  const Ptr<NavigationCollector> collector = Owner()->FindComponent<NavigationCollector>();
  std::vector<NavigationSource> sources;
  collector ? collector->CollectSources(this, sources) : NavigationCollector::CollectDefault(this, sources);
  NavigationBuildState state{.worldBounds = {ToVec3(center), ToVec3(size)}};
  // The bounds are worked out after the sources are collected, since the calculation is given
  // both.
  collector ? collector->CalculateWorldBounds(this, sources, state)
            : NavigationCollector::CalculateDefault(this, sources, state);

  NavigationSnapshot snapshot{.agentRadius = agentRadius, .bounds = state.worldBounds.XY()};
  snapshot.areas.reserve(sources.size());
  for (NavigationSource& source : sources) {
    snapshot.areas.push_back({std::move(source.shape), std::move(source.areas), source.area == 0});
  }
  return snapshot;
}

void NavigationSurface::Finish() {
  // Read without a check, so a job and a running operation must be set. The job is taken out
  // before Start below puts a new one in its place.
  const std::shared_ptr<NavigationJob> job = std::exchange(m_Job, nullptr);
  const Ref<Operation> finished = std::exchange(m_Running, std::exchange(m_Next, nullptr));
  // A failed build leaves the previous mesh in use.
  if (job->mesh) m_Mesh = job->mesh;
  // The next build starts before anyone hears of this one, so that a listener who asks again is promised one more.
  if (m_Running) Start();
  if (job->mesh) return finished->Complete();
  Log::Error("{0}: {1}", *this, job->error);
  finished->Fail(job->error);
}

}  // namespace display
