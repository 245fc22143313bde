#include "project/bound/red_dot/red_dot.h"

#include <map>

#include "base/system/fresh_start.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "rules/table/settings.schema.h"

namespace project {

int64_t IRedDot::StopLayerTid() const {
  const RowPtr<RedDotTable> row = RedDotTable::Get(LayerTid());
  return row ? row->stop_penetrate_layer : -1;
}

void IRedDot::SetRedDotState(State state) {
  if (state == m_RedDotState) return;
  m_RedDotState = state;
  RedDotStateChanged.Raise(state);
}

IRedDot::State IRedDotContainer::UpdateNodeState(Ptr<IRedDot> node, std::vector<int64_t>& layers) {
  const int64_t stop = node->StopLayerTid();
  for (size_t i = layers.size(); i-- > 1;) {
    if (layers[i] == stop) return IRedDot::State::None;
  }
  const IRedDotContainer* container = node->AsContainer();
  if (!container) return Max(IRedDot::State::None, node->RedDotState());
  layers.push_back(node->LayerTid());
  IRedDot::State result = IRedDot::State::None;
  for (const Ptr<IRedDot>& child : container->ChdNodes()) result = Max(result, UpdateNodeState(child, layers));
  layers.pop_back();
  return result;
}

bool RedDotNodeBase::Create() {
  m_Live = false;
  if (!Initialize()) return false;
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
  m_OnChdState = {&self, &RedDotBase::OnChdNodeStateChanged};
  m_OnChdSubtree = {&self, &RedDotBase::OnChdNodeStateChanged};
}

void RedDotContainerCore::AddNodeTo(RedDotBase& self, Ptr<RedDotBase> node, bool updateImmediately) {
  if (!node) return;
  MakeHandlers(self);
  m_ChdNodeList.push_back(node.Get());
  m_Held.push_back(node);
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
  const IRedDot::State state = UpdateNodeState(&self, path);
  path.clear();
  PathPool().push_back(std::move(path));
  if (state != before) {
    self.SetState(state);
  } else {
    self.SubtreeChanged.Raise();
  }
}

}  // namespace project
