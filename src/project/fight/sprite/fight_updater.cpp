#include "project/fight/sprite/fight_updater.h"

#include "orvanta/utility/base_utility.h"
#include "project/fight/sprite/sprite_base.h"

namespace project {

void FightUpdater::OnCreated() {
  if (const Ptr<FightUpdater> existing = s_Instance; existing && !Same(existing, this)) {
    // A second driver still runs the passes: two of them run every pass twice a frame.
    Log::Error("战斗帧推动[{0}]只允许存在一个！", BaseUtility::GetPath(existing->Owner()));
    return;
  }
  s_Instance = this;
}

void FightUpdater::OnDestroyed() {
  if (Same(s_Instance, this)) s_Instance = nullptr;
}

void FightUpdater::OnUpdate() { SpriteBase::ExecuteUpdate(); }

void FightUpdater::OnFixedUpdate() { SpriteBase::ExecuteFixedUpdate(); }

void FightUpdater::OnLateUpdate() { SpriteBase::ExecuteLateUpdate(); }

DESCRIBE(FightUpdater, "Project.Fight");

}  // namespace project
