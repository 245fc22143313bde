#pragma once

#include "binding/provider/entity/entity_provider.h"
#include "engine/scene/component.h"
#include "orvanta/data_structure/object.h"
#include "project/common.h"
#include "rules/asset/game_assets.h"
#include "rules/logic/general/global_variables.h"

namespace project {

/// The game-wide variables (GlobalVariables): the one component builds them from its assets, restores what was kept,
/// and keeps every change. See docs/logic/global_variables.md.
class GlobalVariable : public Component {
  REFLECTED(GlobalVariable);

 public:
  static Ptr<GlobalVariable> Instance() { return s_Instance; }
  /// None until it has been declared. Any thread.
  static Ref<Object> GetVariable(int64_t id) { return GlobalVariables::Get(id); }

  // For a process without the component, such as a server. An id keeps its first declaration.
  static void Declare(const GlobalVariableAsset& asset) { GlobalVariables::Declare(asset); }
  static bool Declare(int64_t id, Ptr<Object> value) { return GlobalVariables::Declare(id, value); }

  /// Sends the value to the server, if that keeps its class, and tries again every 60 frames until that succeeds.
  void Sync(int64_t variableId);
  /// After the variables have been dropped: a frame later, the component declares and restores its variables again,
  /// unless it is gone by then.
  static void DeclareAgain(Ptr<GlobalVariable> live);

  std::vector<std::string> assets;
  /// Gives the server's copies, by id.
  Weak<DataProvider> valueDataProvider;
  /// Gives the entity on which the setting flows run.
  Weak<DPEntityBase> dataProvider;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  using Persistent = GlobalVariableAsset::Persistent;

  struct Watched {
    Persistent persistent = Persistent::None;
    /// The object that this component declared, which the screens may still hold after a fresh start has emptied
    /// the registry.
    Ref<Object> variable;
    std::vector<Subscription> subscriptions;
    /// To the counts inside sell lines, whose changes the list does not announce.
    std::vector<Subscription> sellLineSubscriptions;
    bool retryPending = false;
  };

  void DeclareAll();
  void RestoreAll();
  /// Says whether the server's copy differs.
  bool Restore(int64_t id, Persistent persistent, Ptr<Dictionary<int64_t, Object>> server);
  void Watch(int64_t id);
  void WatchSellLines(int64_t id);
  void OnValueChange(int64_t id);
  void SyncLater(int64_t id);

  static inline Weak<GlobalVariable> s_Instance;

  /// In the order of their declarations.
  OrderedMap<int64_t, Watched> m_Variables;
};

/// Publishes a variable's id under a well-known key. The first to start keeps the key for the process.
class GlobalVariableIdQueue : public Component {
  REFLECTED(GlobalVariableIdQueue);

 public:
  enum class Key : int32_t { TaskGuide };

  /// 0 until there is one.
  static int64_t Get(Key key) { return s_Ids.GetOr(key); }

  Key key = Key::TaskGuide;
  int64_t variableId = 0;

 private:
  void OnFirstFrame() override { s_Ids.TryAdd(key, variableId); }

  static inline OrderedMap<Key, int64_t> s_Ids;
};

}  // namespace project
