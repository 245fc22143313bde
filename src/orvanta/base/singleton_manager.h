#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/common.h"

namespace orvanta {

/// Creates, initialises and ticks the singletons. Not locked: one thread creates them, and only when it has finished
/// does the main thread take over.
class SingletonManager {
 public:
  /// The one object of exactly this class, constructed and registered by the first call.
  static Ptr<Singleton> CreateModule(const TypeInfo& moduleType);
  template <std::derived_from<Singleton> T>
  static Ptr<T> CreateModule() {
    return Cast<T>(CreateModule(TypeOf<T>()));
  }

  /// Sets every Instance, then initialises by priority. An error leaves it at that manager, and nothing is ticked.
  static void Initialize();
  static bool Initialized();
  /// In creation order until Initialize, then by priority.
  static std::vector<Ref<Singleton>> Singletons();

  /// An error ends the pass and reaches the caller.
  static void Update(float elapseSeconds, float realElapseSeconds);
  static void LateUpdate(float elapseSeconds, float realElapseSeconds);

  /// Shuts down and withdraws the given singletons, or all, last first. Either way ticking stops.
  static void Shutdown(std::vector<Ref<Singleton>> singletons = {});
  /// For the end of the process: Shutdown of all, but also after a start that failed half-way, and logging errors, so
  /// that no thread is left running.
  static void ReleaseAll();

 private:
  static void Withdraw(const std::vector<Ref<Singleton>>& singletons);
};

}  // namespace orvanta
