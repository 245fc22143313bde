#pragma once

#include "fight_scene/ability/container.h"
#include "fight_scene/common.h"

namespace fight_scene::container {

/// Effects and limits attached to a fight for a while. Its effects fire once when it is attached; it stays until its
/// Duration runs out or something removes it. The game clones a template of a buff asset, sets id and Duration, and
/// attaches the copy.
class Buff : public ContainerNode {
  REFLECTED(Buff);

 public:
  /// The abilities asset the buff belongs to; carried as data only.
  std::string asset;

  Ref<Node> Clone() const override;

  /// 0 or less: the moment of attachment. Moves only the reference point of RemainTime.
  virtual int64_t StartTime() const { return m_RequestedStartTime; }
  virtual void SetStartTime(int64_t time) { m_RequestedStartTime = time; }
  /// Milliseconds; 0 or less: until removed.
  virtual int64_t Duration() const { return m_Duration; }
  virtual void SetDuration(int64_t duration) { m_Duration = duration; }
  /// Duration before the start, negative when overdue.
  virtual int64_t RemainTime() const;

  Ptr<fight_scene::Fight> Fight() const;

  void AddToTarget(Ptr<fight_scene::Fight> fight);
  void RemoveFromTarget();
  void DoInitialize();
  void DoDispose();

 protected:
  void Initialize() override;
  void Dispose() override;

 private:
  int64_t m_RequestedStartTime = 0;
  int64_t m_Duration = 0;
  Weak<fight_scene::Fight> m_Fight;
  uint32_t m_Timer = 0;
  int64_t m_StartTime = 0;
};

}  // namespace fight_scene::container
