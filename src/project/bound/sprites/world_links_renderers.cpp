// Renderers that bind values to world objects: a sprite's behaviour-tree variable, a frame animation, the locked
// areas of the world map and the display of another player's ship.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/tree_variable.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/frame/routine.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task.h"
#include "orvanta/task/task_manager.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/map/map_grid.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/table/islands.schema.h"
#include "toolkit/frame_animation/frame_animation.h"

namespace project {

/// Keeps a shared variable of a sprite's behaviour tree at a value, also after the tree restarts.
class DRBehaviorTreeVariableSync : public WithSourceType<WatchingRenderer, Boolean, Int64, Double, String> {
  REFLECTED(DRBehaviorTreeVariableSync);

  Weak<SpriteAlive> spriteAlive;
  std::string variableName;
  Input<> dataProvider;

  Weak<TreeVariable> m_SharedVariable;
  bool m_DelayInitializing = false;
  Subscription m_Restarted;

  Ptr<BehaviourTree> Tree() const {
    const Ptr<SpriteAlive> sprite = spriteAlive;
    return sprite ? sprite->BehaviorTree() : nullptr;
  }
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    m_Restarted = {};
  }
  void Execute() override {
    const Ptr<BehaviourTree> tree = Tree();
    if (!m_SharedVariable && tree) m_SharedVariable = tree->GetVariable(variableName);
    if (!tree) {
      if (!m_DelayInitializing) StartRoutine(DelayInitialize());
      return;
    }
    if (!m_Restarted) m_Restarted = tree->OnRestarted.Subscribe(this, &Self::Execute);
    Write();
  }
  /// Waits for the sprite's tree, then writes once.
  Routine DelayInitialize() {
    m_DelayInitializing = true;
    while (spriteAlive && dataProvider && !Tree()) co_await Wait::NextFrame();
    m_DelayInitializing = false;
    const Ptr<BehaviourTree> tree = Tree();
    if (!tree || !dataProvider) co_return;
    if (!m_SharedVariable) m_SharedVariable = tree->GetVariable(variableName);
    Write();
  }
  /// Only into a variable of the value's kind.
  void Write() {
    const Ptr<TreeVariable> variable = m_SharedVariable;
    const Ptr<Object> value = dataProvider.Value();
    if (!variable || !value) return;
    const TypeInfo& type = variable->ValueType();
    if (const Ptr<Int64> number = As<Int64>(value)) {
      if (&type == &TypeOf<int32_t>()) return variable->SetValue(Any(static_cast<int32_t>(number->Value())));
      if (&type == &TypeOf<int64_t>()) return variable->SetValue(Any(number->Value()));
    } else if (const Ptr<Double> real = As<Double>(value)) {
      if (&type == &TypeOf<float>()) return variable->SetValue(Any(static_cast<float>(real->Value())));
    } else if (const Ptr<Boolean> flag = As<Boolean>(value)) {
      if (&type == &TypeOf<bool>()) return variable->SetValue(Any(flag->Value()));
    } else if (const Ptr<String> text = As<String>(value)) {
      if (&type == &TypeOf<std::string>()) return variable->SetValue(Any(text->Value()));
    }
  }
};

DESCRIBE(DRBehaviorTreeVariableSync, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(spriteAlive), "精灵")
    .Field(FIELD(variableName), "变量名")
    .Relied(FIELD(dataProvider), "数值");

/// Plays a frame animation by name; a one-shot one may hide when it is over.
class DRFrameAnimationByCustomName : public DataRenderer {
  REFLECTED(DRFrameAnimationByCustomName);

  Weak<toolkit::FrameAnimationRenderer> frameAnimation;
  std::string animationName;
  bool isLoop = false;
  bool hideOnOver = false;

  Subscription m_Completed;

  bool HidesWhenOver() const { return !isLoop && hideOnOver; }
  void Show(bool shown) {
    const Ptr<toolkit::FrameAnimationRenderer> animation = frameAnimation;
    const Ptr<SpriteRenderer> renderer = animation ? animation->GetSpriteRenderer() : nullptr;
    if (renderer) renderer->SetEnabled(shown);
  }
  void Initialize() override {
    const Ptr<toolkit::FrameAnimationRenderer> animation = frameAnimation;
    if (!animation) return;
    if (HidesWhenOver()) Show(false);
    m_Completed = animation->OnCompleted.Subscribe(this, [this] {
      if (HidesWhenOver()) Show(false);
    });
  }
  void Execute() override {
    const Ptr<toolkit::FrameAnimationRenderer> animation = frameAnimation;
    if (!animation) return;
    Show(true);
    animation->isLoop = isLoop;
    animation->SetAnimationName(animationName);
  }
  void Dispose() override { m_Completed = {}; }
};

DESCRIBE(DRFrameAnimationByCustomName, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(frameAnimation), "帧动画")
    .Field(FIELD(animationName), "动画名")
    .Field(FIELD(isLoop), "循环")
    .Field(FIELD(hideOnOver), "结束时隐藏");

/// Shows the world map's locked areas, jumping to the island's area while the condition holds, and plays an area's
/// unlock when its task is over.
class DRMapItemUnlock : public DataRenderer {
  REFLECTED(DRMapItemUnlock);

  Input<Boolean> conditionDataProvider;
  Input<Int64> islandDataProvider;

  /// Unlock task to the area it opens; only tasks not over yet.
  OrderedMap<Tid, Tid> m_TaskAreaMap;
  bool m_Initialized = false;
  Subscription m_TaskChange, m_Reload;

  void BuildTaskMap(const MapGridManager& manager) {
    const auto* areas = manager.GetMapGrids();
    if (!areas) return;
    m_TaskAreaMap.Clear();
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const auto& [area, cells] : *areas) {
      const auto row = IslandAreaTable::Get(area);
      if (!row || row->unlock_task == 0 || (tasks && tasks->IsOver(row->unlock_task))) continue;
      m_TaskAreaMap.Set(row->unlock_task, area);
    }
    m_Initialized = true;
  }
  void Initialize() override {
    if (!m_TaskChange) {
      m_TaskChange = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(this, &Self::OnTaskStateChange);
    }
    if (const Ptr<MapGridManager> manager = MapGridManager::Instance()) {
      m_Reload = manager->GridReloadCompleteEvent.Subscribe(this, &Self::Execute);
      BuildTaskMap(*manager);
    }
  }
  void Execute() override {
    const Ptr<MapGridManager> manager = MapGridManager::Instance();
    if (!manager) return;
    if (!m_Initialized) BuildTaskMap(*manager);
    const auto island = IslandTable::Get(islandDataProvider.Or(0));
    const Tid area = island ? island->island_area : -1;
    manager->ResetGridState(conditionDataProvider.Or(false) ? area : -1);
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState state) {
    if (state != TaskState::Over || !task) return;
    const Tid* area = m_TaskAreaMap.Find(task->Tid());
    if (!area) return;
    const Tid unlocked = *area;
    m_TaskAreaMap.Remove(task->Tid());
    if (m_TaskAreaMap.Empty()) m_TaskChange = {};
    if (const Ptr<MapGridManager> manager = MapGridManager::Instance()) manager->UnlockArea(unlocked);
  }
  void Dispose() override {
    // The list goes with it: used again, it builds a new one, from the grid when it comes if need be.
    m_TaskAreaMap.Clear();
    m_Initialized = false;
    m_TaskChange = {};
    m_Reload = {};
  }
};

DESCRIBE(DRMapItemUnlock, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(conditionDataProvider), "条件")
    .Relied(FIELD(islandDataProvider), "岛屿编号");

/// Shows another player's ship.
class DROtherPlayerDisplayShow : public DataRenderer {
  REFLECTED(DROtherPlayerDisplayShow);

  Input<Int64> dataProvider;

  void Execute() override { OtherPlayerDisplayManager::Show(*dataProvider, false); }
};

DESCRIBE(DROtherPlayerDisplayShow, "Project.Tarnwick.DataRenderer").Relied(FIELD(dataProvider), "角色唯一编号");

/// Hides the other player's ship.
class DROtherPlayerDisplayHide : public DataRenderer {
  REFLECTED(DROtherPlayerDisplayHide);

  void Execute() override { OtherPlayerDisplayManager::Hide(); }
};

DESCRIBE(DROtherPlayerDisplayHide, "Project.Tarnwick.DataRenderer");

}  // namespace project
