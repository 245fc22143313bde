// A step of a mini-game's machine.
#include "binding/provider/storage/storage.h"
#include "binding/trigger/trigger.h"
#include "project/mini_game/mini_game.h"

namespace project {

/// Each time the mini-game's machine finishes a step: the step's result tid into the storage, then the renderer.
class RTOnMiniGameMachining : public SingleTrigger {
  REFLECTED(RTOnMiniGameMachining);

  Weak<Component> miniGame;
  Weak<DPStorageForInt64> storageForInt64;

  void Initialize() override {
    IMiniGame* game = dynamic_cast<IMiniGame*>(miniGame.Get());
    // A reference to the object gives its first component: take the mini-game beside it.
    if (!game && miniGame && miniGame->Owner())
      for (const Ref<Component>& each : miniGame->Owner()->ComponentsView())
        if ((game = dynamic_cast<IMiniGame*>(each.Get()))) break;
    if (!game) throw Error(Format("{0} is no mini game", miniGame ? miniGame->Owner()->Path() : std::string()));
    m_Machining = game->OnMachining().Subscribe(this, &Self::OnMachining);
  }
  void Dispose() override { m_Machining = {}; }

  void OnMachining(int64_t type) {
    if (const Ptr<DPStorageForInt64> storage = storageForInt64) storage->SetValue(type);
    if (const Ptr<DataRenderer> renderer = dataRenderer) renderer->Do();
  }

  Subscription m_Machining;
};

DESCRIBE(RTOnMiniGameMachining, "Project.RendererTrigger")
    .Field(FIELD(miniGame), "小游戏组件")
    .Relied(FIELD(storageForInt64), "加工类型暂存器");

}  // namespace project
