// Renderers around the player's death and scene changes: the revival, on board at once and elsewhere after a wait,
// and the return of the player to where it stood when the game comes back to its scene.
#include "project/bound/player/player_death_renderers.h"

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/renderer/renderer.h"
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/tree_variable.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_player.h"
#include "project/talk_window/talk_controller.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/dungeons.schema.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

void SetTreeBool(Ptr<SpritePlayer> player, const std::string& name, bool value) {
  const Ptr<display::BehaviourTree> tree = player ? player->BehaviorTree() : nullptr;
  if (const Ptr<display::TreeVariableOf<bool>> variable =
          tree ? tree->GetVariable<display::TreeVariableOf<bool>>(name) : nullptr) {
    variable->Set(value);
  }
}

/// Whether the player is in a dungeon that the tables know.
bool InDungeon() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Int64> dungeon = logic ? logic->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_DUNGEON) : nullptr;
  return dungeon && DungeonTable::Get(dungeon->Value());
}

/// A talk is on while the window shows and has a line: an open window with none holds nothing back.
bool TalkOn() {
  const Ptr<TalkController> talk = TalkController::Instance();
  return TalkController::IsShowing() && talk && talk->GetCurrentTalk() != 0;
}

}  // namespace

/// Notices the player's death, reports it, and revives the player: on board at once, elsewhere after a wait and, when
/// asked, after a change to the ship scene. Each revival raises the soda to at least 1 and counts one revival; a soda
/// that falls to 0 while the player lives is raised the same way.
class DRPlayerDeathHandle : public DataRenderer {
  REFLECTED(DRPlayerDeathHandle);

 public:
  Weak<SpritePlayer> spritePlayer;
  Input<Int64> dataProvider;
  Input<Boolean> inBordDataProvider;
  Input<Boolean> backBordDataProvider;
  /// The player's sprite variable that is true while it is dead or being revived.
  int64_t variableName = 0;
  /// A bool of the player's behaviour tree: false during the revival, true after one through the ship scene.
  std::string sharedVariableName;
  /// In ms, from the death to the first revival attempt off board.
  uint32_t reviveWait = 3000;

  void DoRevive() {
    const Ptr<SpritePlayer> player = spritePlayer;
    if (!player || player->Active() || !player->BehaviorTree()) return;
    const bool timelinePlays = PlayerRevivalHolds::storyTimelinePlaying && PlayerRevivalHolds::storyTimelinePlaying();
    if (timelinePlays || TalkOn()) {
      m_DoReviveCounter = 0;
      return RetryNextFrame();
    }
    if (++m_DoReviveCounter <= 60) return RetryNextFrame();

    SetTreeBool(player, sharedVariableName, false);
    player->SetActive(true);
    player->SetVariable(variableName, false);
    player->BehaviorTree()->Restart();

    if (!InBoard() && backBordDataProvider.Or(false)) {
      SceneManager::Enter(Action(this, [this] { OnBackOnBoard(); }));
      return;
    }
    Revive();
    StartTimer(1000, 0, 1, [this] { SetDead(false); }, "DRPlayerDeathHandle.DoRevive");
    if (!InBoard()) player->SetPosition(player->BirthPosition());
  }

 protected:
  void Initialize() override {
    HoldSoda(dataProvider.Value());
    RegisterChangeEvent(Soda());
    if (const Ptr<SpritePlayer> player = spritePlayer) Listen(player->OnActiveChange, &Self::Execute);
  }
  void Dispose() override { HoldSoda(nullptr); }

  void OnValueChange() override {
    const Ptr<SpritePlayer> player = spritePlayer;
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    if (!player || !scenes || !Same(scenes->GetPlayer(), player) || !player->Active()) return;
    if (const Ref<Int64> soda = Soda(); soda && soda->Value() <= 0) Revive();
  }

  void Execute() override {
    const Ptr<SpritePlayer> player = spritePlayer;
    if (!player || player->Active()) return;
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    if (scenes && !scenes->IsShipScene()) {
      // The scene that the game plays, which the asset manager leaves as soon as the next one begins to load.
      const Ptr<Scene> played = Scene::FindByHandle(SceneManager::CurrentScene());
      PlayerDeathEventReport::Reporter.ReportEvent(
          {.sceneId = SceneManager::GetSceneTid(played ? played->Path() : "")});
    }
    if (InDungeon()) return;  // a dungeon has its own way with deaths
    SetDead(true);
    if (InBoard()) {
      player->SetActive(true);
      SetDead(false);
      return Revive();
    }
    m_DoReviveCounter = 60;
    if (reviveWait == 0) return DoRevive();
    StartTimer(reviveWait, 0, 1, [this] { DoRevive(); }, "DRPlayerDeathHandle.Execute");
  }

 private:
  bool InBoard() const { return inBordDataProvider.Or(false); }
  void SetDead(bool dead) {
    if (const Ptr<SpritePlayer> player = spritePlayer) player->SetVariable(variableName, dead);
  }
  void RetryNextFrame() {
    RoutineUtility::DelayOneFrame(this, [this] { DoRevive(); }, "DRPlayerDeathHandle.DoRevive");
  }

  /// On the worker: the soda to at least 1, and one revival counted, in one transaction. The soda is the one held
  /// when the revival runs: once the renderer has let go of it, a revival still queued does nothing.
  void Revive() {
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    if (!threads) return;
    threads->Do(
        this,
        [held = m_SodaValue] {
          const Ref<Int64> soda = held->Get();
          if (!soda) return;
          TransactionScope transaction;
          if (!transaction.IsOpen()) return;
          soda->SetValue(std::max<int64_t>(soda->Value(), 1));
          if (const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance()) {
            counters->Add(CounterTypeCode::PLAYER_REVIVE, 1);
          }
          transaction.Commit(true);
        },
        SceneManager::OwnScene(), "DRPlayerDeathHandle.Execute");
  }

  /// After a revival through the ship scene: the ship's player shows, and is marked for a moment.
  void OnBackOnBoard() {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<SpritePlayer> player = scenes ? As<SpritePlayer>(scenes->GetPlayer()) : nullptr;
    if (!player) return;
    SetTreeBool(player, sharedVariableName, true);
    Revive();
    player->SetVariable(variableName, true);
    player->SetRenderState(true);
    StartTimer(
        1000, 0, 1,
        [this, shipPlayer = Weak<SpritePlayer>(player)] {
          if (const Ptr<SpritePlayer> each = shipPlayer) each->SetVariable(variableName, false);
        },
        "DRPlayerDeathHandle.DoRevive");
  }

  /// The soda, shared with the revivals on the worker, which read it as they run.
  class HeldSoda {
   public:
    Ref<Int64> Get() const {
      std::scoped_lock lock(m_Lock);
      return m_Soda;
    }
    void Set(Ref<Int64> soda) {
      std::scoped_lock lock(m_Lock);
      m_Soda = std::move(soda);
    }

   private:
    mutable std::mutex m_Lock;
    Ref<Int64> m_Soda;
  };

  Ref<Int64> Soda() const { return m_SodaValue->Get(); }
  void HoldSoda(Ref<Int64> soda) { m_SodaValue->Set(std::move(soda)); }

  int32_t m_DoReviveCounter = 0;
  const std::shared_ptr<HeldSoda> m_SodaValue = std::make_shared<HeldSoda>();
};

DESCRIBE(DRPlayerDeathHandle, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(spritePlayer), "玩家精灵")
    .Relied(FIELD(dataProvider), "汽水值")
    .Field(FIELD(inBordDataProvider), "是否在船上")
    .Field(FIELD(backBordDataProvider), "是否回船")
    .Field(FIELD(variableName), "死亡变量")
    .Field(FIELD(sharedVariableName), "共享变量名")
    .Field(FIELD(reviveWait), "复活等待")
    .Method(METHOD(DoRevive));

/// Remembers where the player stood when it is fired, and puts the player back there, shifted, when the game returns
/// to this scene.
class DRPlayerRevertForBackToScene : public SourceRenderer<Boolean> {
  REFLECTED(DRPlayerRevertForBackToScene);

 public:
  Vec3 offset;

 protected:
  void Initialize() override { Listen(SceneManager::SceneChange, &Self::OnSceneChange); }
  void Execute() override {
    if (const Ptr<Component> player = Player()) m_Position = As<IScenePlayer>(player)->Position();
  }

 private:
  /// The scene's player, which is an IScenePlayer.
  static Ptr<Component> Player() {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
    return As<IScenePlayer>(player) ? player : nullptr;
  }
  void OnSceneChange() {
    const Ptr<Component> player = Player();
    if (!player || !m_Position || !Same(player->Owner()->GetScene(), Owner()->GetScene())) return;
    As<IScenePlayer>(player)->SetPosition(*std::exchange(m_Position, std::nullopt) + offset);
  }

  std::optional<Vec3> m_Position;
};

DESCRIBE(DRPlayerRevertForBackToScene, "Project.Tarnwick.DataRenderer").Field(FIELD(offset), "偏移");

}  // namespace project
