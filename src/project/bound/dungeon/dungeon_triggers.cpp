// Dungeons: the player's death inside one, and what the interaction with an entrance does.
#include "binding/base/data_consumer.h"
#include "engine/frame/routine.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// While a dungeon runs, waits for the player to stand in its scene, then runs the renderer when the player dies.
class RTDungeonController : public RendererTrigger {
  REFLECTED(RTDungeonController);

  Input<Int64> dataProvider;
  Weak<DataRenderer> drExecuteOnPlayerDie;

  int64_t DungeonTid() const { return dataProvider.Value() ? dataProvider->Value() : 0; }

  void Initialize() override {
    WatchInputs();
    if (DungeonTid() > 0) DungeonStart();
  }

  void OnValueChange() override {
    DungeonOver();
    if (DungeonTid() > 0) DungeonStart();
  }

  void Dispose() override {
    m_Player = nullptr;
    m_Routine.Stop();
  }

  void UnRegisterEvent() override {
    RendererTrigger::UnRegisterEvent();
    m_ActiveChange = {};
  }

  void DungeonStart() { m_Routine = RoutineUtility::StartRoutine(this, DelayInitialize(this)); }

  void DungeonOver() {
    m_ActiveChange = {};
    m_Player = nullptr;
    m_Routine.Stop();
  }

  static Routine DelayInitialize(Ref<RTDungeonController> self) {
    if (!self->m_Player) {
      while (true) {
        co_await Wait::NextFrame();
        if (self->InDungeonScene()) break;
        self->m_Player = nullptr;
      }
    }
    const Ptr<SpritePlayer> player = self->m_Player;
    if (!player) co_return;
    if (player->Active()) {
      self->m_ActiveChange = player->OnActiveChange.Subscribe(self.Get(), &Self::OnPlayerActiveChange);
    } else {
      self->OnPlayerActiveChange(false);
    }
  }

  /// Takes the player, and says whether it stands in the scene of the running dungeon.
  bool InDungeonScene() {
    const auto row = DungeonTable::Get(DungeonTid());
    const Ptr<SceneManager> manager = SceneManager::Instance();
    if (!row || !manager) return false;
    const Ptr<Component> player = manager->GetPlayer();
    m_Player = player ? player->FindComponent<SpritePlayer>() : nullptr;
    Ptr<SceneTid> marker;
    for (const Weak<SceneTid>& each : SceneTid::Instances()) {
      if (each && each->sceneTid == row->scene) {
        marker = each;
        break;
      }
    }
    const Ptr<SpritePlayer> hooked = m_Player;
    return marker && hooked && Same(hooked->GetScene(), marker->GetScene());
  }

  void OnPlayerActiveChange(bool active) {
    if (active) return;
    if (const Ptr<DataRenderer> renderer = drExecuteOnPlayerDie) renderer->Do();
  }

  Weak<SpritePlayer> m_Player;
  RoutineHandle m_Routine;
  Subscription m_ActiveChange;
};

DESCRIBE(RTDungeonController, "Project.RendererTrigger")
    .Relied(FIELD(dataProvider), "副本编号数据提供器")
    .Field(FIELD(drExecuteOnPlayerDie), "副本中玩家死亡后执行");

/// When enabled: leaves the dungeon the player is in; else opens the form of the entrance the player stands at, or
/// starts one of its two unlock paths.
class RTDungeonInteract : public RendererTrigger {
  REFLECTED(RTDungeonInteract);

  Weak<DataRenderer> drOpenForm;
  Weak<DataRenderer> drUnlock;
  Weak<DataRenderer> drUnlockInput;
  Weak<DataRenderer> drQuitDungeon;

  void OnEnabled() override {
    RendererTrigger::OnEnabled();
    m_Enabled = false;
    if (drOpenForm && !Do()) m_Enabled = true;
  }

  void Initialize() override {
    // The renderers have had their chance to initialise by now.
    if (std::exchange(m_Enabled, false)) Do();
  }

  bool Do() {
    if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance()) {
      const auto dungeon = logic->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_DUNGEON);
      if (dungeon && dungeon->Value() > 0) return Execute(drQuitDungeon);
    }
    const auto uid = static_cast<int32_t>(SpriteInInteraction::Uid());
    const Ptr<SpriteDungeonEntrance> entrance =
        As<SpriteDungeonEntrance>(SpriteAlive::GetSpriteByUid(SceneManager::CurrentScene(), uid));
    if (!entrance) return false;
    if (entrance->Available()) return Execute(drOpenForm);
    const auto dungeon = DungeonTable::Get(entrance->dungeonTid);
    const auto task = dungeon ? TaskTable::Get(dungeon->condition) : nullptr;
    return Execute(task && task->input > 0 ? drUnlockInput : drUnlock);
  }

  /// Only a renderer that has initialised runs: one that has not is left to its own initialisation, and the trigger
  /// asks once more at its own.
  static bool Execute(const Weak<DataRenderer>& renderer) {
    const Ptr<DataRenderer> ready = renderer;
    if (!ready || !ready->Initialized()) return false;
    ready->Do();
    return true;
  }

  bool m_Enabled = false;
};

DESCRIBE(RTDungeonInteract, "Project.RendererTrigger")
    .Field(FIELD(drOpenForm), "打开副本界面")
    .Field(FIELD(drUnlock), "解锁-直接完成")
    .Field(FIELD(drUnlockInput), "解锁-资源投入")
    .Field(FIELD(drQuitDungeon), "退出副本");

}  // namespace project
