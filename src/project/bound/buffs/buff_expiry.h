#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "tarnwick/data_structure/buff.h"

namespace project {

/// The earliest end among the buffs it is shown.
class NextBuffExpiry {
 public:
  /// A buff whose end reaches the largest time never ends by itself, and is passed over.
  void Consider(const Buff& buff);
  std::optional<int64_t> Next() const { return m_Next; }

 private:
  std::optional<int64_t> m_Next;
};

/// The base of the buff providers that follow buffs to their ends: at most one one-shot timer, for the next end, on the
/// 50 ms wheel. It may fire a little early; OnTimer then finds the buff alive, and arms again.
class BuffExpiryBase : public DataProvider {
  REFLECTED(BuffExpiryBase);

 public:
  /// The largest due time that the wheel takes, in ms; a later end arms nothing until a later recomputation.
  static constexpr int64_t kLongestDue = std::numeric_limits<uint32_t>::max();

  /// 0 when no timer is pending.
  uint32_t TimerId() const { return m_Timer; }

 protected:
  /// Removes the pending timer, and arms one for that end: due at `next - now`, at least 0.
  void Arm(std::optional<int64_t> next, int64_t now);
  template <class Buffs>
  void ArmFor(const Buffs& buffs, int64_t now) {
    NextBuffExpiry next;
    for (const auto& buff : buffs) next.Consider(*buff);
    Arm(next.Next(), now);
  }
  void RemoveTimer();
  /// On the main thread, when the armed end has come; the fired timer is already forgotten.
  virtual void OnTimer() = 0;
  void Dispose() override { RemoveTimer(); }

 private:
  uint32_t m_Timer = 0;
};

/// Whether the buff has not ended by `now`.
inline bool Alive(const Buff& buff, int64_t now) { return buff.CheckLife(now, false); }

/// Drops the buffs that have ended by `now`, last first, and shows `next` the others. Says whether any ended.
bool DropEnded(List<Buff>& buffs, int64_t now, NextBuffExpiry& next);
bool DropEnded(Buffs& buffs, int64_t now, NextBuffExpiry& next);

}  // namespace project
