/*
 * Keeps a volume and an on/off state for each sound in two stores of the same template, one per
 * value type. Each store loads from the preferences at the first use after the settings table has
 * arrived, and layers unsaved values over the saved ones. Setters change only the upper layer, and
 * saving merges it down and writes the whole map as JSON.
 */
#include "project/base/sound_setting.h"

#include "base/text/text.h"
#include "engine/assets/json.h"
#include "engine/device/preferences.h"
#include "rules/table/settings.schema.h"

namespace project {
namespace {

double ClampVolume(const SoundSettingTable& row, double volume) {
  if (row.max_volume < row.min_volume) {
    throw Error(Format("SoundSettingTable {0}: max_volume is below min_volume", row.tid));
  }
  return Clamp(volume, row.min_volume, row.max_volume);
}

/// One value for each sound: what is saved under a preference key, and the changes since.
template <class T>
class SoundValues {
 public:
  SoundValues(const char* prefsKey, T SoundSettingTable::* initial) : m_PrefsKey(prefsKey), m_Initial(initial) {}

  T Get(Tid tid) {
    Load();
    return m_Temp.GetOr(tid, m_Saved ? m_Saved->GetOr(tid) : T());
  }
  void SetTemp(Tid tid, T value) { m_Temp.Set(tid, value); }
  bool IsLoaded() const { return m_Saved.has_value(); }
  /// Read again at the next use; what was not saved is gone.
  void Forget() {
    m_Saved.reset();
    m_Temp.Clear();
  }

  // Merges the unsaved values, table defaults included, into the saved ones. The check comes
  // first, so a missing table leaves them untouched.
  void Save() {
    Load();
    if (!m_Saved) ThrowAbsent(typeid(SoundSettingTable));
    for (const auto& [tid, value] : m_Temp) m_Saved->Set(tid, value);
    m_Temp.Clear();
    Write();
  }
  // Writes only what was saved; unsaved changes stay out. The store must be loaded, which
  // RestoreToFile checks for both.
  void Restore() const {
    if (!m_Saved->Empty()) Write();
  }

 private:
  void Load() {
    if (m_Saved || !SoundSettingTable::Get()) return;
    m_Saved = Read();
    for (const SoundSettingTable& row : SoundSettingTable::Get()) {
      T* saved = m_Saved->Find(row.tid);
      // A sound with nothing saved starts from its table value. TryAdd keeps a change that was set
      // before loading.
      if (!saved) m_Temp.TryAdd(row.tid, row.*m_Initial);
      if constexpr (std::same_as<T, double>) {
        // The table's range may have narrowed since the value was saved: with a range of 0 to 1, a
        // saved 1.5 becomes 1.
        if (saved) *saved = ClampVolume(row, *saved);
      }
    }
  }

  /// What is not wholly well formed counts as nothing.
  OrderedMap<Tid, T> Read() const try {
    OrderedMap<Tid, T> values;
    const Json stored = Json::Parse(Preferences::GetString(m_PrefsKey));
    for (const auto& [name, value] : stored.Members()) {
      const std::optional<Tid> tid = ParseInt64(name);
      // One key that is not a number discards the whole stored map, so the sounds fall back to
      // their table values.
      if (!tid) return {};
      values.Set(*tid, std::same_as<T, bool> ? value.Bool() : value.Number());
    }
    return values;
  } catch (const ContentError&) {
    return {};
  }

  void Write() const {
    Json::Object members;
    for (const auto& [tid, value] : *m_Saved) members.emplace_back(ToText(tid), value);
    Preferences::SetString(m_PrefsKey, Json(std::move(members)).ToString());
  }

  const char* m_PrefsKey;
  T SoundSettingTable::* m_Initial;
  /// None until the first use after the table has arrived.
  std::optional<OrderedMap<Tid, T>> m_Saved;
  OrderedMap<Tid, T> m_Temp;
};

SoundValues<double> s_Volumes("SoundSetting-m_VolumeMap", &SoundSettingTable::default_volume);
SoundValues<bool> s_EnableStates("SoundSetting-m_SoundEnableStateMap", &SoundSettingTable::default_state);

}  // namespace

double SoundSetting::GetVolume(Tid tid) { return s_Volumes.Get(tid); }

bool SoundSetting::GetEnableState(Tid tid) { return s_EnableStates.Get(tid); }

void SoundSetting::SetVolumeTemp(Tid tid, double volume) {
  const auto row = SoundSettingTable::Get(tid);
  if (!row) return;
  volume = ClampVolume(*row, volume);
  s_Volumes.SetTemp(tid, volume);
  // Listeners get the clamped volume, the same one that GetVolume now returns.
  OnVolumeChanged(tid, volume);
}

void SoundSetting::SetEnableStateTemp(Tid tid, bool state) {
  if (!SoundSettingTable::Get(tid)) return;
  s_EnableStates.SetTemp(tid, state);
  OnEnableStateChanged(tid, state);
}

void SoundSetting::Save() {
  s_Volumes.Save();
  s_EnableStates.Save();
  Preferences::Save();
}

void SoundSetting::Forget() {
  s_Volumes.Forget();
  s_EnableStates.Forget();
}

void SoundSetting::RestoreToFile() {
  if (!s_Volumes.IsLoaded() || !s_EnableStates.IsLoaded()) return;
  s_Volumes.Restore();
  s_EnableStates.Restore();
}

}  // namespace project
