/*
 * Turns each pushed batch of resource changes into net amounts per resource, then into either a
 * notice through storages or a bar. Bars gather by transaction in a map, move to a queue once
 * their transaction is finished, and are started one at a time by a routine that runs at the end
 * of every frame. Bars that have played return to a pool kept for each template.
 */
#include "project/base/resource_tooltip_handler.h"

#include "display/ui/graphic.h"
#include "engine/scene/instantiate.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/base/batch_resource_change_info.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

constexpr char kBarState[] = "State";
/// Of its animation.
constexpr float kBarEndsAt = 0.9f;
constexpr float kBarSpacing = 40;

// The tid goes in first, so that it is current when the flag turns true. Setting false before true
// makes a change even if the flag was still true from the notice before.
void PulseNotice(Ptr<DPStorageForInt64> tidStorage, Ptr<DPStorageForBool> flag, Tid tid) {
  tidStorage->SetValue(tid);
  flag->SetValue(false);
  flag->SetValue(true);
}

}  // namespace

DESCRIBE(ResourceTooltipReceive, "Project.Runtime.Function")
    .Field(FIELD(storageForResourceId))
    .Field(FIELD(storageForChangeNum))
    .Field(FIELD(animator));

/// No bars come while it is enabled.
class ResourceToolTipPrevent : public Component {
  REFLECTED(ResourceToolTipPrevent);

  void OnEnabled() override { ResourceTooltipHandler::AddToPreventList(this); }
  void OnDisabled() override { ResourceTooltipHandler::RemoveFromPreventList(this); }
};

DESCRIBE(ResourceToolTipPrevent, "Project.Runtime.Function");

DESCRIBE(ResourceTooltipHandler, "Project.Base")
    .Field(FIELD(template_))
    .Field(FIELD(overrideTemplates))
    .Field(FIELD(parent))
    .Field(FIELD(interval))
    .Field(FIELD(storageForBool))
    .Field(FIELD(storageForInt64))
    .Field(FIELD(collectionItemStateStorage))
    .Field(FIELD(collectionItemTidStorage))
    .Field(FIELD(audioEvent));
DESCRIBE(ResourceTooltipHandler::TemplateInfo, "Project.Base.ResourceTooltipHandler")
    .Field(FIELD(resTid))
    .Field(FIELD(template_));

void ResourceTooltipHandler::OnFirstFrame() {
  RoutineUtility::StartRoutine(nullptr, Run(this));
  BatchResourceChangeInfo::Pushed.Add(this, &Self::OnBatchResourceChange);
  storageForBool->SetValue(true);
  collectionItemStateStorage->SetValue(true);
}

// Everything is summed before anything is announced, so a resource that only moves between
// containers cancels out: a stack that goes from 5 to 0 in one and from 0 to 5 in another nets 0
// and shows nothing.
void ResourceTooltipHandler::OnBatchResourceChange(const BatchResourceChangeInfo& batch) {
  Changes net;
  for (const auto& added : batch.AddList()) net[added.ResTid] += added.ResCount - added.ResOldCount;
  for (const auto& deleted : batch.DelList()) {
    // What leaves this container is not counted as a loss; if the same batch adds it elsewhere,
    // that shows as a gain.
    if (deleted.ContainerTid == ResourceContainerCode::MODULE_SHIP) continue;
    net[deleted.ResTid] += deleted.ResCount - deleted.ResOldCount;
  }
  for (const auto& currency : batch.CurrencyInfoList()) {
    const auto container = ResourceContainerTable::Get(currency.ContainerTid);
    // A currency is reported by its container, so the amount is counted under the resource which
    // that container represents.
    if (container) net[container->currency_represent] += currency.Count - currency.OldCount;
  }
  for (const auto& [tid, count] : net) Announce(tid, count);
}

void ResourceTooltipHandler::Announce(Tid tid, int64_t net) {
  const auto row = ResourceTable::Get(tid);
  if (net == 0 || !row || !row->type) return;
  // Only gains take the notice paths; losing a unique or collection item still makes a bar.
  const auto isGainOf = [&](Tid type) { return net > 0 && row->type.Contains(type); };
  if (isGainOf(ResourceTypeCode::UNIQUE) || isGainOf(ResourceTypeCode::UNIQUE_NO_DISPLAY)) {
    PulseNotice(storageForInt64, storageForBool, tid);
  } else if (isGainOf(ResourceTypeCode::COLLECTION_ITEM)) {
    PulseNotice(collectionItemTidStorage, collectionItemStateStorage, tid);
  } else {
    ShowBar(tid, net, TransactionManager::Instance()->Id());
  }
}

void ResourceTooltipHandler::ShowBar(Tid resourceTid, int64_t num, int32_t transactionId) {
  if (!s_PreventComponentList.Empty()) return;
  Changes& changes = m_ChangedMap[transactionId];
  // TryAdd fails when the resource already has an entry, and the amount is then added to it. A sum
  // of zero removes the entry: +3 followed by -3 in one transaction leaves no bar.
  if (!changes.TryAdd(resourceTid, num) && (changes[resourceTid] += num) == 0) changes.Remove(resourceTid);
}

Routine ResourceTooltipHandler::Run(Weak<ResourceTooltipHandler> handler) {
  for (;;) {
    co_await Wait::EndOfFrame();
    // The handler may have been destroyed during the wait; the weak reference is then empty and
    // the routine ends.
    if (!handler) co_return;
    Guarded([&] {
      handler->QueueFinishedTransactions();
      handler->RetireFinishedBars();
      handler->StartNextBar();
    });
  }
}

void ResourceTooltipHandler::QueueFinishedTransactions() {
  if (m_ChangedMap.Empty()) return;
  // The newest may still grow, for as long as callbacks are on their way to this thread.
  const bool newestIsFinished = m_ChangedMap.Size() == 1 && ThreadManager::Instance()->MainDoOver();
  // The ids are copied first because the loop removes entries from the map. With transactions 7
  // and 8 waiting, 7 is queued now, and 8 stays until a later frame finds it alone with no
  // callbacks outstanding.
  const std::vector<int32_t> ids = m_ChangedMap.Keys();
  const int32_t newest = std::ranges::max(ids);
  for (int32_t id : ids) {
    if (id == newest && !newestIsFinished) continue;
    std::ranges::copy(m_ChangedMap.At(id), std::back_inserter(m_BarQueue));
    m_ChangedMap.Remove(id);
  }
}

void ResourceTooltipHandler::RetireFinishedBars() {
  // The list is emptied and refilled with the bars still playing; one whose receiver or animator
  // is gone drops out.
  for (const Bar& bar : std::exchange(m_RunningBars, {})) {
    const Ptr<Animator> animator = bar.receiver ? bar.receiver->animator : nullptr;
    if (!animator) continue;
    if (animator->CurrentState().normalizedTime < kBarEndsAt) {
      m_RunningBars.push_back(bar);
      continue;
    }
    animator->SetBool(kBarState, false);
    animator->Owner()->SetActive(false);
    m_ItemStackMap[bar.original].push_back(bar);
  }
  // With nothing running or queued, the zero makes the next bar start without waiting for the
  // interval.
  if (m_RunningBars.empty() && m_BarQueue.empty()) m_LastTime = 0;
}

void ResourceTooltipHandler::StartNextBar() {
  if (m_BarQueue.empty() || !template_ || Time::LocalNowMillisecond() - m_LastTime < interval) return;
  // One override whose template is gone holds up all bars, whatever their resource; they stay in
  // the queue.
  if (std::ranges::any_of(overrideTemplates, [](const TemplateInfo& info) { return !info.template_; })) return;

  // This must copy the pair, since the next line destroys the queue's element.
  const auto [tid, count] = m_BarQueue.front();
  m_BarQueue.pop_front();
  const Bar bar = TakeBar(TemplateFor(tid));
  const Ptr<Animator> animator = bar.receiver->animator;
  animator->Owner()->SetActive(true);
  bar.receiver->storageForResourceId->SetValue(tid);
  bar.receiver->storageForChangeNum->SetValue(count);
  if (count > 0 && audioEvent) audioEvent->Post();
  animator->SetBool(kBarState, true);
  // The new bar is not in the list yet, so the size counts those already running: with two
  // running, it stands at y = -80.
  animator->GetTransform()->SetLocalPosition({0, -kBarSpacing * static_cast<float>(m_RunningBars.size()), 0});
  m_RunningBars.push_back(bar);
  m_LastTime = Time::LocalNowMillisecond();
}

Ptr<SceneObject> ResourceTooltipHandler::TemplateFor(Tid tid) const {
  const auto found = std::ranges::find(overrideTemplates, tid, &TemplateInfo::resTid);
  return found == overrideTemplates.end() ? template_ : found->template_;
}

// Reuses the idle bar retired last, after dropping those whose receiver is gone, and otherwise
// instantiates the template.
ResourceTooltipHandler::Bar ResourceTooltipHandler::TakeBar(Ptr<SceneObject> original) {
  std::vector<Bar>& idle = m_ItemStackMap[original];
  std::erase_if(idle, [](const Bar& bar) { return !bar.receiver; });
  if (!idle.empty()) {
    const Bar bar = idle.back();
    idle.pop_back();
    return bar;
  }
  const Ptr<SceneObject> copy = Instantiate(original, parent ? parent->Owner() : nullptr);
  copy->SetActive(true);
  return {original, copy->FindInChildren<ResourceTooltipReceive>(Inactive::Include)};
}

// Switches only the graphics; the animators are left alone, so hidden bars play on and still
// retire.
void ResourceTooltipHandler::ShowRunningBars(bool shown) const {
  for (const Bar& bar : m_RunningBars) {
    if (!bar.receiver || !bar.receiver->animator) continue;
    for (Ptr<Graphic> graphic : bar.receiver->animator->FindAllInChildren<Graphic>(Inactive::Include)) {
      graphic->SetEnabled(shown);
    }
  }
}

}  // namespace project
