/*
 * Sends a percentage to a server-side flow when the effect fires and a 0 through the same flow
 * when it ends. Fire also writes the entity and the flow to the device preferences, so a reset
 * that did not get through outlives the session and starts again from the login handler. Both ways
 * of resetting share RunFlow and the growing wait between attempts. An accepted reset deletes the
 * record and, on the way that starts from an effect, clears that effect's mark of a pending fire.
 */
#include "project/fight/sprite_effects/bag_soda_effect.h"

#include "engine/device/preferences.h"
#include "fight_scene/drawer_attributes.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/timer/timer_manager.h"
#include "rules/base/data_sync_manager.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {

DESCRIBE(FightEffectBagSodaAddForPercent, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Buff"}})
    .Field(FIELD(percent))
    .Field(FIELD(entityTid))
    .Field(FIELD(flowTid));

namespace {

using Done = std::function<void(bool success)>;

// Takes the first entity of the kind. 0 stands for both a missing manager and a kind without
// entities.
Uid EntityOfKind(Tid kind) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return 0;
  const std::vector<Ref<Entity>> entities = logic->EntitiesOfKind(kind);
  return entities.empty() ? 0 : entities.front()->Uid();
}

/// Runs the flow with the value as its client parameter; `done` hears whether the server accepted it.
void RunFlow(Uid entityUid, Tid flowTid, double value, Done done) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // Without the manager `done` is never called, so no retry is planned here; a record already
  // written stays for a later login.
  if (!logic) return;
  tarnwick::RequestParams params;
  const auto codec = GetExternalAction<ICodec>();
  params[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_DOUBLE].push_back(
      codec ? codec->EncodeServer(Double::New(value)) : std::string());
  logic->Do(
      entityUid, flowTid, [done = std::move(done)](Uid, Tid, bool success) { done(success); }, std::move(params),
      false);
}

void Record(Uid entityUid, Tid flowTid) {
  Preferences::SetString(FightEffectBagSodaAddForPercent::kEntityUidKey, Format("{0}", entityUid));
  Preferences::SetString(FightEffectBagSodaAddForPercent::kFlowTidKey, Format("{0}", flowTid));
  Preferences::Save();
}

// Called only after an accepted reset, since the record is all that a later login has to go by.
void ForgetRecord() {
  Preferences::Delete(FightEffectBagSodaAddForPercent::kEntityUidKey);
  Preferences::Delete(FightEffectBagSodaAddForPercent::kFlowTidKey);
  Preferences::Save();
}

/// Sending a refused reset again at once, without end, floods the server: the wait grows instead, and the record
/// stays until one is accepted.
uint32_t NextRetry(uint32_t delay) {
  // From 0 the waits run 1000, 2000, 4000, 8000, 16000, 32000, then 60000 instead of 64000. The
  // cap also keeps the doubling far from overflow.
  return std::min(delay == 0 ? FightEffectBagSodaAddForPercent::kFirstRetry : delay * 2,
                  FightEffectBagSodaAddForPercent::kLongestRetry);
}

void Later(uint32_t delay, std::function<void()> action) {
  orvanta::TimerManager::Add(
      nullptr, delay, delay, 1, [action = std::move(action)](uint32_t) { action(); },
      orvanta::ProfilerTag::Of("FightEffectBagSodaAddForPercent.Reset"));
}

/// The recorded reset, for an entity found at the time of the fire.
void Recover(Uid entityUid, Tid flowTid, uint32_t delay) {
  // The callback captures plain values, as no effect object needs to exist after a new login.
  RunFlow(entityUid, flowTid, 0, [entityUid, flowTid, delay](bool success) {
    if (success) return ForgetRecord();
    const uint32_t next = NextRetry(delay);
    Later(next, [entityUid, flowTid, next] { Recover(entityUid, flowTid, next); });
  });
}

void OnLoginSuccess() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  if (!sync || !sync->LoginSuccess()) return;
  const std::string flow = Preferences::GetString(FightEffectBagSodaAddForPercent::kFlowTidKey);
  // The flow key alone decides whether a reset is pending; Record and ForgetRecord treat both keys
  // as a pair.
  if (flow.empty()) return;
  const std::string entity = Preferences::GetString(FightEffectBagSodaAddForPercent::kEntityUidKey);
  Recover(std::strtoll(entity.c_str(), nullptr, 10), std::strtoll(flow.c_str(), nullptr, 10), 0);
}

/// The reset of one end: the entity is looked up anew at each attempt.
void ResetOf(Weak<FightEffectBagSodaAddForPercent> effect, Tid entityTid, Tid flowTid, uint32_t delay) {
  // Everything is captured by value because the answer may come after this call has returned. The
  // effect is held weakly, so retries go on without keeping it alive.
  RunFlow(EntityOfKind(entityTid), flowTid, 0, [=](bool success) {
    if (!success) {
      const uint32_t next = NextRetry(delay);
      return Later(next, [=] { ResetOf(effect, entityTid, flowTid, next); });
    }
    ForgetRecord();
    if (const Ref<FightEffectBagSodaAddForPercent> live = effect.Lock()) live->ResetDone();
  });
}

}  // namespace

bool FightEffectBagSodaAddForPercent::Fire(int64_t nowTime) {
  if (!CanFire() || !FightEffect::Fire(nowTime)) return false;
  // The mark stays from a fire until its reset is accepted, so a new fire in between counts as
  // fired but sends and records nothing.
  if (const Ptr<FightEffectBagSodaAddForPercent> fired = m_FiredEffect.Get()) {
    Log::Info("已有正在释放的背包汽水百分比恢复效果[{0}]！", fired->Parent() ? fired->Parent()->ToString() : "");
    return true;
  }
  const Uid entityUid = EntityOfKind(entityTid);
  // The answer is ignored: the record is written either way, so a reset follows even a refused
  // start.
  RunFlow(entityUid, flowTid, static_cast<double>(percent), [](bool) {});
  Record(entityUid, flowTid);
  m_FiredEffect = this;
  return true;
}

// A delay of 0 means no refusal yet: the first attempt goes out at once, and the first wait is
// kFirstRetry.
void FightEffectBagSodaAddForPercent::UndoFire() { ResetOf(this, entityTid, flowTid, 0); }

void FightEffectBagSodaAddForPercent::ResetDone() { m_FiredEffect.Reset(); }

Subscription FightEffectBagSodaAddForPercent::InitializeOnLoad() {
  return DataSyncManager::LoginSuccessEvent.Subscribe(&OnLoginSuccess);
}

}  // namespace project
