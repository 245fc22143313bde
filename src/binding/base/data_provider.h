#pragma once

#include "binding/base/data_rendering.h"
#include "binding/common.h"

namespace binding {

/// A component that yields one observable, and keeps it up to date. It initialises when its value is first wanted and
/// all its relied providers have one, rebuilds when one of those does, and lets go when its last dependent leaves.
/// Leaves derive from the typed forms in data_provider_of.h.
class DataProvider : public DataRendering {
  REFLECTED(DataProvider);

 public:
  static BindingFamily& Family();

  /// Recycles the object at the end of the frame, after the data events; or after its last reference is removed.
  static void Recycle(Ptr<Object> value);
  /// The same for each element, for a Dispose whose collection owns them.
  static void RecycleElements(Ptr<const ICollection> collection);
  static void AddRecycleReference(Ptr<Object> obj);
  static void RemoveRecycleReference(Ptr<Object> obj);
  /// The end-of-frame pass.
  static void RecycleQueued();

  /// The class of its value.
  virtual const TypeInfo& Type() const = 0;
  /// None while it cannot make one; each read then tries again.
  Ptr<Object> Value();

  virtual bool AutoDispose() const { return m_AutoDispose; }
  virtual void SetAutoDispose(bool autoDispose) { m_AutoDispose = autoDispose; }

  /// Counts the component among the dependents, which are told of rebuilds if they are IDataRendering.
  void RegisterDoInitialize(Ptr<Component> component);
  void UnRegisterDoInitialize(Ptr<Component> component);

  /// Rebuilds: now, or as soon as the providers it depends on are done rebuilding.
  void ReDoInitialize();
  /// After a relied field has been pointed elsewhere: leaves the old providers, and looks at the fields again.
  void ResetReferencedDataProviders();
  const ProviderList& DataProviderList();

  void ReInitializingStart(Ptr<DataProvider> sourceProvider) override;
  void ReInitializing(Ptr<DataProvider> sourceProvider) override;
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override;

 protected:
  /// Subscribes, and returns the value. An object made inside the call is the provider's own, and is recycled after it.
  /// With none, the subscriptions stay, so that a handler can call ReDoInitialize when the value can be had.
  virtual Ref<Object> Initialize() = 0;
  /// Undoes whatever else Initialize did. Only called if that gave a value, which can still be read.
  virtual void Dispose() {}

  /// A provider that it Follows has lost or gained its value.
  virtual void OnFollowedChange() { ReDoInitialize(); }

  /// Runs `change`, and has all the rebuilds that it causes done on return, even in the midst of another rebuild.
  static void SettleNow(const std::function<void()>& change);

  /// The value as it is, without any attempt to initialise.
  Ptr<Object> CurrentValue() const { return m_Value; }

  // The steps of a rebuild. While a source is rebuilding, they are noted and made up for afterwards.
  void ReInitializeStart();
  void ReInitialize();
  void DoInitialize();
  void DoDispose(bool forbidAutoDispose);

  void OnCreated() override;
  void OnDestroyed() override;
  BindingFamily& GetFamily() const final { return Family(); }
  bool ReliesOn(Ptr<DataProvider> provider) final;

 private:
  /// A dependent's entry: what it is told through, if it hears of rebuilds at all.
  struct InitializeDetail {
    IDataRendering* iDataRendering = nullptr;
  };
  /// The steps that were asked for while the provider was held.
  struct DelayInitializeDetail {
    bool reInitializeStart = false;
    bool reInitialize = false;
    bool initialize = false;
  };

  bool SceneIsUnloading() const;
  /// Makes the component a dependent, if it is not one, and a dependent provider held while this one holds its own.
  void Record(Ptr<Component> component);
  bool MakeValue();
  void Release();
  void Tell(void (IDataRendering::*notice)(Ptr<DataProvider>));
  void CloseRebuild();

  // A provider holds its dependent providers while it rebuilds, and then releases them through one queue, in which
  // each moves behind every source that releases it. So a provider that is reached along several paths rebuilds once.
  void SetReliedDelayDoEvents();
  void ClearReliedDelayDoEvents();
  void DoReliedDelayEvents();
  void DoEvents();

  Ref<Object> m_Value;
  /// In order of registration; they are told last first.
  OrderedMap<Weak<Component>, InitializeDetail> m_InitializeDetailList;
  OrderedSet<Weak<DataProvider>> m_DependentProviders;
  std::optional<ProviderList> m_DataProviderList;
  DelayInitializeDetail m_DelayInitializeDetail;

  bool HasFlag(uint32_t flag) const { return (m_Flag & flag) != 0; }
  void SetFlag(uint32_t flag, bool on) { m_Flag = on ? m_Flag | flag : m_Flag & ~flag; }
  /// Sets or clears it, and says whether it was set.
  bool ExchangeFlag(uint32_t flag, bool on) {
    const bool was = HasFlag(flag);
    SetFlag(flag, on);
    return was;
  }
  /// Forgets the steps that were asked for while it was held.
  void ForgetDelayedSteps();

  // The states of a provider, each a bit of m_Flag.
  /// Between its creation and its destruction.
  static constexpr uint32_t IsAwakeFlag = 1;
  /// From the start of an initialisation until it fails or the value is disposed.
  static constexpr uint32_t InitializedFlag = 2;
  /// With its relied providers.
  static constexpr uint32_t RegisterInitializeFlag = 4;
  /// Inside ReDoInitialize.
  static constexpr uint32_t ReDoInitializingFlag = 8;
  /// Clear while the dependents have heard ReInitializingStart, and not yet ReInitializingEnd.
  static constexpr uint32_t ReDoInitializedEndFlag = 16;
  /// The value was made in its own Initialize, and is recycled with it.
  static constexpr uint32_t RequireRecycleFlag = 32;
  /// A source is rebuilding: its own steps wait.
  static constexpr uint32_t DelayDoEventFlag = 64;
  /// A ReDoInitialize was asked for while it waited.
  static constexpr uint32_t DelayReDoInitializeStateFlag = 128;
  /// It holds its dependent providers.
  static constexpr uint32_t DoDelayEventFlag = 256;
  /// Inside the Dispose of a rebuild: a source that it leaves now must not let go of its value.
  static constexpr uint32_t ForbidAutoDisposeFlag = 512;

  bool m_AutoDispose = true;
  uint32_t m_Flag = ReDoInitializedEndFlag;
};

/// A provider whose value is computed from those of other providers.
class DataDecorator : public DataProvider, public ISourceDataType {
  REFLECTED(DataDecorator);
};

}  // namespace binding
