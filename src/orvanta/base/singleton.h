// A process-wide manager. Described, it is found and created at start-up with no list to edit:
//
//     class Island : public SingletonOf<Island> {
//       REFLECTED(Island);
//       void Initialize() override;
//     };
//     DESCRIBE(Island, "Project.Singletons");
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Constructors run on the creation thread, before any Instance is set; everything else on the main thread.
class Singleton : public Reflected {
  REFLECTED(Singleton);

 public:
  static constexpr int32_t kFirstPriority = std::numeric_limits<int32_t>::min();
  static constexpr int32_t kLastPriority = std::numeric_limits<int32_t>::max();

  /// For a singleton that is called once a frame, with the frame's scaled and unscaled seconds. Derive publicly.
  class IUpdate {
   public:
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;

   protected:
    ~IUpdate() = default;
  };

  /// The same in the frame's late pass.
  class ILateUpdate {
   public:
    virtual void LateUpdate(float elapseSeconds, float realElapseSeconds) = 0;

   protected:
    ~ILateUpdate() = default;
  };

  /// Lower is initialised and updated earlier, and shut down later. It may read other managers' Instance.
  virtual int32_t Priority() const { return 0; }
  /// For a Priority next to another manager's: `offset` after it, or before it when negative; 0 without it.
  template <class Other>
  static int32_t PriorityNextTo(int32_t offset) {
    const auto other = Other::Instance();
    return other ? other->Priority() + offset : 0;
  }

 protected:
  /// Every manager's Instance is set by now, but only those of lower priority are initialised.
  virtual void Initialize() {}
  /// Must join the manager's threads. Every Instance is still set.
  virtual void Shutdown() {}

 private:
  friend class SingletonManager;

  void DoInitialize();
  void DoShutdown();
  virtual Ptr<Singleton> GetInstance() const = 0;
  virtual void InitializeInstance() = 0;
  virtual void ClearInstance() = 0;

  /// Between DoInitialize and DoShutdown.
  bool m_Running = false;
};

template <class T>
class SingletonOf : public Singleton {
 public:
  /// Empty until SingletonManager::Initialize. Any thread.
  static Ptr<T> Instance() { return s_Instance.load(std::memory_order_acquire); }

 private:
  Ptr<Singleton> GetInstance() const final { return Instance(); }
  void InitializeInstance() final { s_Instance.store(static_cast<T*>(this), std::memory_order_release); }
  void ClearInstance() final { s_Instance.store(nullptr, std::memory_order_release); }

  static inline std::atomic<T*> s_Instance = nullptr;
};

}  // namespace orvanta
