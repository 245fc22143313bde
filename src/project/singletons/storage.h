#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// The player's storages: the warehouse, and the container of every module ship that carries one. Each has an icon and
/// an alias of emoji that is kept on the device.
class Storage : public StateSingletonOf<Storage> {
  REFLECTED(Storage);

 public:
  /// (container tid, alias; empty when it was cleared)
  static inline Event<Tid, std::string> OnAliasChanged;
  static inline Event<Tid, std::string> OnIconChanged;
  static inline Event<Tid> OnStorageUnlocked;

  static constexpr const char* kAliasMapPrefsKey = "Storage-m_AliasMap";

  static const std::vector<Tid>& UnlockedStorageList() { return m_UnlockedStorageList; }
  static const std::vector<Tid>& AllStorageList() { return m_AllStorageList; }
  static bool IsStorage(Tid containerTid) { return m_AllStorageHashSet.Contains(containerTid); }
  static std::string GetAlias(Tid containerTid) { return m_AliasMap.GetOr(containerTid); }
  static std::string GetIcon(Tid containerTid) { return m_StorageIconMap.GetOr(containerTid); }
  /// False, and nothing changes, for a container without a row or an alias that CheckAlias refuses.
  static bool SetAlias(Tid containerTid, std::string_view alias);
  /// Each text element, up to the configured length, is one of the configured emoji. Empty is allowed.
  static bool CheckAlias(std::string_view alias);

 protected:
  Preconditions Ready() const override { return {&ready::Tasks}; }
  void Derive() override;
  void Release() override;

 private:
  static void CheckShip(Ptr<Entity> entity, bool initial);
  static void Unlock(Tid containerTid);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void ReadAliases();
  static void WriteAliases();

  static inline OrderedMap<const Object*, Subscription> m_DamageStateChangeCallbackMap;
  static inline OrderedMap<const Object*, Subscription> m_DynamicPropAddCallbackMap;
  static inline Subscription s_EntityAdded;
  static inline std::vector<Tid> m_UnlockedStorageList;
  static inline std::vector<Tid> m_AllStorageList;
  static inline OrderedSet<Tid> m_AllStorageHashSet;
  static inline OrderedMap<Tid, std::string> m_StorageIconMap;
  static inline OrderedMap<Tid, std::string> m_AliasMap;
  static inline std::optional<std::vector<std::string>> emojiStringList;
  static inline std::optional<int64_t> aliasMaxLength;
};

}  // namespace project
