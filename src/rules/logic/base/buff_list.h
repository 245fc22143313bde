// What units do directly with the buffs that an entity carries. None of it settles the entity's waiting flows.
#pragma once

#include "rules/common.h"
#include "tarnwick/runtime/compute_unit_param.h"

namespace rules::logic {

/// The life of a buff that is meant to last for ever, in milliseconds.
inline constexpr int64_t kEndlessLife = std::numeric_limits<int32_t>::max();
inline bool IsEndless(const Buff& buff) { return buff.Life()->Value() > kEndlessLife - 2; }

using BuffTest = std::function<bool(const Buff&)>;
/// By its row of TwBuffTable. A buff without one is of no type.
bool IsBuffOfType(Tid buffTid, int64_t buffType);
BuffTest OfType(int64_t buffType);
BuffTest WithTid(Tid buffTid);

/// In milliseconds; 0 for an unknown buff.
int64_t LifeOfBuff(Tid buffTid);

/// The last first.
void RemoveBuffs(const Entity& entity, const BuffTest& test);

/// Makes a buff of the flow's entity last for `life` from `now` on, and moves it to the end of the list. One that has
/// expired is credited with what it had left when the flow's wait began. An endless buff stays as it is.
void RenewBuff(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now, int64_t life);
/// The same, but the buff is given the endless life itself, from whenever it starts.
void MakeBuffEndless(const ComputeUnitParam& param, Ptr<Buff> buff, int64_t now);

}  // namespace rules::logic
