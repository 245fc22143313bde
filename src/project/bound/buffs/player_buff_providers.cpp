/*
 * Turns the buffs of the player's fight into bindable data that follows them as they come and go.
 * Initialize records the buffs already there, then subscribes to the fight's add and remove
 * events, which keep the list and the tables in step under the same keys. Use counts are rewritten
 * when a limit reports a change, and remaining times by a repeating timer. A scene change starts
 * the whole process over.
 */
#include "binding/provider/storage/storage.h"
#include "fight_scene/ability/buff.h"
#include "orvanta/timer/timer_manager.h"
#include "project/fight/limit/game_limits.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_effects/player_buff_tid.h"
#include "project/scene/scene_manager.h"

namespace project {

using fight_scene::container::Buff;

/// The fight buffs on the player's sprite, by node id, with four tables beside the list: each buff's player-buff tid,
/// the remaining time of timed buffs (refreshed twice a second), and the uses left and allowed of buffs with a limit.
class DPSpritePlayerBuff : public DataProviderOf<List<Int64>> {
  REFLECTED(DPSpritePlayerBuff);

  static constexpr uint32_t kRefreshMs = 500;

  /// A tracked use limit, and the key of its buff.
  struct Tracked {
    // A strong reference, so the limit stays valid for StopListening even if its buff has let go
    // of it.
    Ref<FightLimitBuffLifeForTimes> limit;
    int64_t key;
  };

  // Each storage is optional: Set and Clear test the weak reference, and Count and Entry treat a
  // lost one as an empty table.
  Weak<DPStorageForDictionary> tidDataDataProvider;
  Weak<DPStorageForDictionary> remainTimeDataDataProvider;
  Weak<DPStorageForDictionary> remainTimesDataDataProvider;
  Weak<DPStorageForDictionary> maxTimesDataDataProvider;
  std::vector<Tracked> m_LimitBuffLifeForTimesList;
  // Zero means that no refresh timer is held.
  uint32_t m_Timer = 0;

  Ref<Object> Initialize() override {
    // Subscribed before the early return, so a provider that finds no player fight tries again at
    // the next scene change.
    Listen(SceneManager::SceneChange, &Self::OnSceneChange);
    const Ptr<fight_scene::Fight> fight = PlayerFight();
    if (!fight) return nullptr;
    Ref<List<Int64>> list = List<Int64>::New();
    for (const Ref<Buff>& buff : fight->BuffList()) Record(*list, *buff);
    if (Count(remainTimeDataDataProvider) > 0) StartRefresh();
    Listen(fight->BuffAddEvent, &Self::OnBuffAdd);
    Listen(fight->BuffRemoveEvent, &Self::OnBuffRemove);
    return list;
  }
  void Dispose() override {
    StopRefresh();
    for (const auto& storage :
         {tidDataDataProvider, remainTimeDataDataProvider, remainTimesDataDataProvider, maxTimesDataDataProvider}) {
      if (storage) storage->Clear();
    }
    DataProvider::RecycleElements(Result());
  }
  void UnRegisterEvent() override {
    // The base call comes first, while the list still keeps the limits alive.
    DataProviderOf::UnRegisterEvent();
    m_LimitBuffLifeForTimesList.clear();
  }

  void OnBuffAdd(Ptr<Buff> buff) {
    if (Result()) Record(*Result(), *buff, /*startRefresh=*/true);
  }
  void OnBuffRemove(Ptr<Buff> buff) {
    const Ptr<List<Int64>> list = Result();
    if (!list) return;
    const int64_t key = buff->id;
    Delete(tidDataDataProvider, key);
    Delete(remainTimeDataDataProvider, key);
    // Checked after the entry is deleted, so removing the last timed buff ends the refresh.
    if (m_Timer != 0 && Count(remainTimeDataDataProvider) == 0) StopRefresh();
    const auto tracked = std::ranges::find(m_LimitBuffLifeForTimesList, key, &Tracked::key);
    if (tracked != m_LimitBuffLifeForTimesList.end()) {
      // Must precede the erase, which invalidates the iterator that leads to the limit.
      StopListening(tracked->limit->TimesChangeEvent);
      m_LimitBuffLifeForTimesList.erase(tracked);
    }
    // The key leaves whole: a row that still shows it may read it.
    if (const int index = list->GetItemIndexByValue(Any(key)); index >= 0) list->DelItem(index);
    Delete(remainTimesDataDataProvider, key);
    Delete(maxTimesDataDataProvider, key);
  }
  // The event does not say which limit changed, so every tracked one is reread. Values are set
  // inside the existing Int64 objects, and the table entries stay the same.
  void OnTimesChange() {
    for (const auto& [limit, key] : m_LimitBuffLifeForTimesList) {
      if (const Ptr<Int64> left = Entry(remainTimesDataDataProvider, key)) left->SetValue(limit->RemainTimes());
    }
  }
  void OnTimer() {
    const Ptr<fight_scene::Fight> fight = PlayerFight();
    const Ptr<Dictionary<int64_t, Int64>> times = Table(remainTimeDataDataProvider);
    if (!fight || !times) return;
    for (const auto& [id, left] : *times) {
      // Keys are made from buff ids, so the narrowing loses nothing. An entry whose buff is not
      // found keeps its last value.
      const auto buff = std::ranges::find(fight->BuffList(), static_cast<uint32_t>(id), &Buff::id);
      if (buff != fight->BuffList().end()) left->SetValue((*buff)->RemainTime());
    }
  }
  void OnSceneChange() { ReDoInitialize(); }

  // Takes the list as a parameter because Initialize calls this before its new list has become the
  // result.
  void Record(List<Int64>& list, const Buff& buff, bool startRefresh = false) {
    const int64_t key = buff.id;
    Ptr<FightLimitBuffLifeForTimes> limit;
    for (const Ref<fight_scene::effect::FightEffect>& effect : buff.Effects()) {
      for (const Ref<fight_scene::limit::FightLimit>& each : effect->Limits()) {
        if (const Ptr<FightLimitBuffLifeForTimes> found = As<FightLimitBuffLifeForTimes>(each)) {
          limit = found;
          // Leaves only the inner loop: if several effects carry such a limit, the one from the
          // last of them is tracked.
          break;
        }
      }
      if (const Ptr<FightBuffEffectPlayerBuffTid> marker = As<FightBuffEffectPlayerBuffTid>(effect)) {
        Set(tidDataDataProvider, key, marker->Tid());
      }
    }
    // A use limit takes precedence over time: a buff with 3 uses and a duration of 5000 gets its
    // use counts but no remaining time. With neither a limit nor a duration of at least 1, it gets
    // only its list row and any tid.
    if (limit) {
      Listen(limit->TimesChangeEvent, &Self::OnTimesChange);
      m_LimitBuffLifeForTimesList.push_back({limit, key});
      Set(remainTimesDataDataProvider, key, limit->RemainTimes());
      Set(maxTimesDataDataProvider, key, limit->times);
    } else if (buff.Duration() >= 1) {
      Set(remainTimeDataDataProvider, key, buff.RemainTime());
      // StartRefresh overwrites m_Timer, so without the zero test a running timer's handle would
      // be lost and StopRefresh could not remove it.
      if (startRefresh && m_Timer == 0) StartRefresh();
    }
    // Added last, so whoever reacts to the new row finds its table entries already written.
    list.AddItem(Int64::New(key));
  }

  void StartRefresh() { m_Timer = StartTimer(0, kRefreshMs, 0, &Self::OnTimer, "DPSpritePlayerBuff.Initialize"); }
  void StopRefresh() {
    // The exchange zeroes the handle as it is passed on, so a second call does nothing.
    if (m_Timer != 0) TimerManager::Remove(std::exchange(m_Timer, 0));
  }

  // Looked up afresh on each call, so the timer reads whichever fight the player has at that
  // moment.
  static Ptr<fight_scene::Fight> PlayerFight() {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<SpriteAlive> player = scenes ? As<SpriteAlive>(scenes->GetPlayer()) : nullptr;
    return player ? player->Fight() : nullptr;
  }
  static Ptr<Dictionary<int64_t, Int64>> Table(const Weak<DPStorageForDictionary>& storage) {
    return storage ? As<Dictionary<int64_t, Int64>>(storage->Value()) : nullptr;
  }
  static int32_t Count(const Weak<DPStorageForDictionary>& storage) {
    const Ptr<Dictionary<int64_t, Int64>> table = Table(storage);
    return table ? table->Count() : 0;
  }
  // Null for a missing key, which lets OnTimesChange and Delete skip it.
  static Ptr<Int64> Entry(const Weak<DPStorageForDictionary>& storage, int64_t key) {
    const Ptr<Dictionary<int64_t, Int64>> table = Table(storage);
    return table && table->ContainsKey(key) ? table->GetItem(key) : nullptr;
  }
  static void Set(const Weak<DPStorageForDictionary>& storage, int64_t key, int64_t value) {
    if (storage) storage->SetValue(Int64::New(key), Int64::New(value));
  }
  /// Recycles the value that it held.
  static void Delete(const Weak<DPStorageForDictionary>& storage, int64_t key) {
    // The strong reference keeps the value alive after the storage drops it, until it is recycled
    // below.
    const Ref<Int64> held = Entry(storage, key);
    if (!held) return;
    storage->Delete(Int64::New(key));
    DataProvider::Recycle(held);
  }
};
DESCRIBE(DPSpritePlayerBuff, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/精灵-玩家Buff列表")
    .Field(FIELD(tidDataDataProvider), "编号数据提供器")
    .Field(FIELD(remainTimeDataDataProvider), "剩余时间数据提供器")
    .Field(FIELD(remainTimesDataDataProvider), "剩余次数数据提供器")
    .Field(FIELD(maxTimesDataDataProvider), "最大次数数据提供器");

}  // namespace project
