#include "project/bound/red_dot/red_dot.h"

#include <map>

#include "base/system/fresh_start.h"
#include "engine/frame/application.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "rules/table/settings.schema.h"

namespace project {

int64_t IRedDot::StopLayerTid() const {
  const RowPtr<RedDotTable> row = RedDotTable::Get(LayerTid());
  return row ? row->stop_penetrate_layer : -1;
}

void IRedDot::SetRedDotState(State state) {
  Application::ExpectMainThread("IRedDot.SetRedDotState");
  if (state == m_RedDotState) return;
  m_RedDotState = state;
  ForgetAbove();
  RedDotStateChanged.Raise(state);
}

void IRedDot::AddParent(const IRedDot* parent) {
  if (!m_Parent) {
    m_Parent = parent;
  } else {
    m_MoreParents.push_back(parent);
  }
}

void IRedDot::RemoveParent(const IRedDot* parent) {
  if (m_Parent == parent) {
    m_Parent = nullptr;
    if (!m_MoreParents.empty()) {
      m_Parent = m_MoreParents.back();
      m_MoreParents.pop_back();
    }
  } else if (const auto found = std::ranges::find(m_MoreParents, parent); found != m_MoreParents.end()) {
    m_MoreParents.erase(found);
  }
}

void IRedDot::ForgetAbove() const {
  // Every container above, not only up to one that has already forgotten: an evaluation may have passed through that
  // one and remembered its own state since.
  const auto forget = [](const IRedDot* parent) {
    if (const IRedDotContainer* container = parent->AsContainer()) container->m_Found.current = false;
    parent->ForgetAbove();
  };
  if (m_Parent) forget(m_Parent);
  for (const IRedDot* parent : m_MoreParents) forget(parent);
}

void IRedDotContainer::Stops::Add(int64_t stop) {
  if (overflow || std::find(values, values + count, stop) != values + count) return;
  if (count == kMost) {
    overflow = true;
  } else {
    values[count++] = stop;
  }
}

void IRedDotContainer::Stops::Add(const Stops& other) {
  if (other.overflow) overflow = true;
  for (int i = 0; i < other.count; ++i) Add(other.values[i]);
}

bool IRedDotContainer::Stops::AnyOf(std::span<const int64_t> layers) const {
  if (overflow) return true;
  return std::ranges::any_of(layers,
                             [&](int64_t layer) { return std::find(values, values + count, layer) != values + count; });
}

const void* IRedDotContainer::StopRows() { return RedDotTable::s_Table.Rows().data(); }

IRedDot::State IRedDotContainer::StateAlong(const IRedDot& node, std::vector<int64_t>& layers, const void* rows,
                                            Stops& stops) {
  const int64_t stop = node.StopLayerTid();
  stops.Add(stop);
  for (size_t i = layers.size(); i-- > 1;) {
    if (layers[i] == stop) return IRedDot::State::None;
  }
  const IRedDotContainer* container = node.AsContainer();
  if (!container) return Max(IRedDot::State::None, node.RedDotState());
  // A stop layer below that none of the path's layers names stops the same nodes here as in the container's own
  // evaluation, the path's first entry being the evaluating container's own, as there.
  const Found& found = container->m_Found;
  if (found.current && found.rows == rows && !found.stops.AnyOf(std::span(layers).subspan(1))) {
    stops.Add(found.stops);
    return found.state;
  }
  layers.push_back(node.LayerTid());
  IRedDot::State result = IRedDot::State::None;
  for (const Ptr<IRedDot> child : container->ChdNodes()) {
    result = Max(result, StateAlong(*child, layers, rows, stops));
  }
  layers.pop_back();
  return result;
}

IRedDot::State IRedDotContainer::UpdateNodeState(Ptr<IRedDot> node, std::vector<int64_t>& layers) {
  Stops stops;
  return StateAlong(*node, layers, StopRows(), stops);
}

bool RedDotNodeBase::Create() {
  m_Live = false;
  if (!Initialize()) return false;
  // A node made again for another parameter may have another layer, and the lists that still hold it do not know.
  ForgetAbove();
  m_Live = true;
  UpdateState();
  return true;
}

void RedDotNodeBase::Reset() {
  OnRelease();
  ReleaseBase();
  m_Live = false;
  RedDotReleased.Raise();
  // A recycled node may come back for another id, and must not tell its former listeners of that one. Its containers
  // may have dropped it without unsubscribing, as they are released together: their handlers would pile up, one more
  // at each login.
  RedDotReleased.Clear();
  RedDotStateChanged.Clear();
  SubtreeChanged.Clear();
}

namespace red_dot {
void OnShutdown(void (*release)()) { RedDotDataManager::OnShutdown.Add(release); }

// A second login builds its dots from its own data: every node of the first goes back to its pool.
ON_FRESH_START(RedDots) { RedDotDataManager::OnShutdown.Raise(); }

namespace {
/// Filled at static initialisation, from any file and in any order; sorted by name so that nothing depends on that.
std::map<std::string_view, NodeClass>& Registry() {
  static std::map<std::string_view, NodeClass> registry;
  return registry;
}
}  // namespace

bool RegisterNode(NodeClass type) {
  if (!Registry().emplace(type.name, type).second)
    throw Error(Format("Red-dot node class {0} is registered twice", type.name));
  return true;
}

std::vector<NodeClass> NodeClasses() {
  std::vector<NodeClass> types;
  for (const auto& [name, type] : Registry()) types.push_back(type);
  return types;
}

std::optional<NodeClass> FindNodeClass(std::string_view name) {
  const auto found = Registry().find(name);
  if (found == Registry().end()) return std::nullopt;
  return found->second;
}
}  // namespace red_dot

void RedDotContainerCore::MakeHandlers(RedDotBase& self) {
  if (m_OnChdState) return;
  m_Self = &self;
  m_OnChdState = {&self, &RedDotBase::OnChdNodeStateChanged};
  m_OnChdSubtree = {&self, &RedDotBase::OnChdNodeStateChanged};
}

RedDotContainerCore::~RedDotContainerCore() {
  for (const Ref<RedDotBase>& child : m_Held) child->RemoveParent(m_Self);
}

void RedDotContainerCore::ListChanged() {
  m_Found.current = false;
  if (m_Self) m_Self->ForgetAbove();
}

void RedDotContainerCore::ReserveNodes(size_t count) {
  m_ChdNodeList.reserve(m_ChdNodeList.size() + count);
  m_Held.reserve(m_Held.size() + count);
}

void RedDotContainerCore::ClearNodeList() {
  for (const Ref<RedDotBase>& child : m_Held) child->RemoveParent(m_Self);
  m_ChdNodeList.clear();
  m_Held.clear();
  ListChanged();
}

void RedDotContainerCore::AddNodeTo(RedDotBase& self, Ptr<RedDotBase> node, bool updateImmediately) {
  if (!node) return;
  MakeHandlers(self);
  m_ChdNodeList.push_back(node.Get());
  m_Held.push_back(node);
  node->AddParent(&self);
  ListChanged();
  node->RedDotStateChanged.Add(m_OnChdState);
  // Only a container's evaluation raises it: a leaf's would be a handler that nothing calls.
  if (node->AsContainer()) node->SubtreeChanged.Add(m_OnChdSubtree);
  if (updateImmediately) self.UpdateState();
}

void RedDotContainerCore::DelNodeFrom(RedDotBase& self, Ptr<RedDotBase> node, bool updateImmediately) {
  if (!node) return;
  const auto found = std::ranges::find(m_ChdNodeList, node.Get(), [](const Ptr<IRedDot>& each) { return each.Get(); });
  if (found == m_ChdNodeList.end()) return;
  m_Held.erase(m_Held.begin() + (found - m_ChdNodeList.begin()));
  m_ChdNodeList.erase(found);
  node->RemoveParent(&self);
  ListChanged();
  node->RedDotStateChanged.Remove(m_OnChdState);
  if (node->AsContainer()) node->SubtreeChanged.Remove(m_OnChdSubtree);
  if (updateImmediately) self.UpdateState();
}

void RedDotContainerCore::ReleaseChildren(RedDotBase& self) {
  for (const Ref<RedDotBase>& child : m_Held) {
    child->RedDotStateChanged.Remove(m_OnChdState);
    if (child->AsContainer()) child->SubtreeChanged.Remove(m_OnChdSubtree);
  }
  ClearNodeList();
}

namespace {
/// Path lists, reused: a change climbs the tree re-entrantly, so each evaluation takes its own.
std::vector<std::vector<int64_t>>& PathPool() {
  static std::vector<std::vector<int64_t>> pool;
  return pool;
}
}  // namespace

void RedDotContainerCore::Evaluate(RedDotBase& self) {
  std::vector<int64_t> path;
  if (!PathPool().empty()) {
    path = std::move(PathPool().back());
    PathPool().pop_back();
  }
  path.push_back(self.LayerTid());
  const IRedDot::State before = self.RedDotState();
  // Asked to evaluate, the container walks its own list again; what it finds stands until something below changes.
  m_Found.current = false;
  const void* rows = StopRows();
  Stops stops;
  const IRedDot::State state = StateAlong(self, path, rows, stops);
  m_Found = {true, state, rows, stops};
  path.clear();
  PathPool().push_back(std::move(path));
  if (state != before) {
    self.SetState(state);
  } else {
    self.SubtreeChanged.Raise();
  }
}

}  // namespace project
