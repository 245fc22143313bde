#pragma once

#include <mutex>

#include "orvanta/base/singleton.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// The insect boxes placed in the scene, filled in ascending uid order by the insects that work at buildings with a
/// task: every box up to the last that receives one is working. Its maps are behind one short lock, since tasks stop
/// on the worker too; OnWorkingInsectBoxChanged always reaches its handlers on the main thread.
class InsectBox : public SingletonOf<InsectBox> {
  REFLECTED(InsectBox);

 public:
  static bool IsInsectBoxWorking(Uid entityUid);
  static Uid LastWorkingInsectBoxUid();
  /// Snapshots.
  static std::vector<Uid> EnabledInsectBoxes();
  static std::vector<Uid> WorkingInsects();

  [[clang::no_destroy]] static inline Event<> OnWorkingInsectBoxChanged;

  /// Drops everything, as after a logout.
  static void ShutdownState();
  /// Waits for the next login.
  void Restart() { Initialize(); }

 protected:
  void Initialize() override;
  void Shutdown() override { ShutdownState(); }

 private:
  static void OnEntityAdd(Ptr<Entity> entity);
  static void OnShowChanged(Uid boxUid, bool oldValue, bool newValue);
  static void OnCapsuleChanged(Uid boxUid, Uid oldUid, Uid newUid);
  /// Raises OnWorkingInsectBoxChanged on the main thread.
  static void AnnounceWorkingBoxes();
  static void OnTaskCreated(Uid entityUid);
  static void OnTaskStopped(Uid entityUid);
  static void OnInsectEntityUidChanged(Ptr<Resource> res, Uid oldEntity, Uid newEntity);
  static void Calc();
  static void WorkingInsectCountChanged() { Calc(); }
  static void OnEnableBoxCountChanged() { Calc(); }
  static void OnInsectBoxCapacityChange() { Calc(); }
};

}  // namespace project
