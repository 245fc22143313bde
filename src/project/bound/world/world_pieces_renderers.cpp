// Small renderers of the world side: the seed-count slider, a sprite variable, the story-book
// page of a sea area, and a position chosen by a direction.
#include <cmath>
#include <unordered_map>

#include "base/system/fresh_start.h"
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/ui/canvas_group.h"
#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "rules/table/story.schema.h"

namespace project {

/// Drives the slider with which the player chooses how many seeds to use: it shows the count, and a released slider
/// snaps up to the next step, never beyond the limit less one.
class DRSliderForSeedChoose : public SourceRenderer<Boolean> {
  REFLECTED(DRSliderForSeedChoose);

 public:
  Input<Int64> countDataProvider;
  Input<Int64> chooseCountLimitDataProvider;
  Input<Int64> countMaxDataProvider;
  Input<Int64> countMinDataProvider;
  Input<Boolean> statusDataProvider;
  Weak<SliderForDrag> targetSlider;

  /// The slider's value for a step count.
  static float ValueOf(float step, int64_t steps) { return step * static_cast<float>(steps); }

 protected:
  void OnEnabled() override {
    DataRenderer::OnEnabled();
    const Ptr<SliderForDrag> slider = targetSlider;
    if (!slider) return;
    m_Value = 0;
    slider->SetValue(0);
    slider->DragEndEvent.AddUnique(this, &Self::OnDragEnd);
  }
  void OnDisabled() override {
    DataRenderer::OnDisabled();
    if (const Ptr<SliderForDrag> slider = targetSlider) slider->DragEndEvent.Remove(this, &Self::OnDragEnd);
  }
  void Initialize() override {
    if (const Ptr<SliderForDrag> slider = targetSlider) slider->SetValue(0);
    Watch(statusDataProvider);
  }
  void OnValueChange() override {
    m_Value = ValueOf(Step(), std::min(countDataProvider.Or(0) - 1, Limit() - 1));
    Execute();
  }
  void Execute() override {
    const Ptr<SliderForDrag> slider = targetSlider;
    if (slider && m_Value >= 0) slider->SetValue(m_Value);
  }

 private:
  /// Infinite for a range of one count: a count of one step or more then puts the slider at its end, and none (not a
  /// number) leaves it alone.
  float Step() const { return 1.f / static_cast<float>(countMaxDataProvider.Or(0) - countMinDataProvider.Or(0)); }
  int64_t Limit() const { return chooseCountLimitDataProvider.Or(0); }

  void OnDragEnd(float value) {
    const float step = Step();
    m_Value = ValueOf(step, std::min(CeilToInt64(value / step), Limit() - 1));
    Execute();
  }

  /// Negative for none.
  float m_Value = -1;
};

DESCRIBE(DRSliderForSeedChoose, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(countDataProvider), "当前数量")
    .Relied(FIELD(chooseCountLimitDataProvider), "数量上限")
    .Relied(FIELD(countMaxDataProvider), "最大数量")
    .Relied(FIELD(countMinDataProvider), "最小数量")
    .Relied(FIELD(statusDataProvider), "状态")
    .Field(FIELD(targetSlider), "滑动条");

/// Copies a logic value into a sprite variable.
class DRSpriteVariableSync : public WithSourceType<ValueRenderer, Object> {
  REFLECTED(DRSpriteVariableSync);

 public:
  Input<> dataProvider;
  Weak<SpriteAlive> sprite;
  int64_t variableId = 0;

 protected:
  void Execute() override {
    if (const Ptr<SpriteAlive> target = sprite) target->SetVariable(variableId, dataProvider.Value());
  }
};

DESCRIBE(DRSpriteVariableSync, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "数据")
    .Field(FIELD(sprite), "精灵")
    .Field(FIELD(variableId), "变量编号");

namespace {

/// The story-book page made for each sea area, shared by every book. A destroyed page counts as none.
std::unordered_map<int64_t, Weak<SceneObject>>& StoryBookPages() {
  static std::unordered_map<int64_t, Weak<SceneObject>> pages;
  return pages;
}

// Only the gone go: a book that outlives the return to the login screen keeps reusing its pages.
ON_FRESH_START(StoryBookPages) {
  std::erase_if(StoryBookPages(), [](const auto& entry) { return !entry.second; });
}

void ShowPage(Ptr<SceneObject> page, bool shown) {
  if (!page) return;
  const Ptr<CanvasGroup> group = page->FindOrAddComponent<CanvasGroup>();
  group->SetAlpha(shown ? 1.f : 0.f);
  group->SetBlocksRaycasts(shown);
}

}  // namespace

/// Shows the story-book page of a sea area: its template is made once, and its page reused from then on.
class DRStoryBookLoadTemplate : public DataRenderer {
  REFLECTED(DRStoryBookLoadTemplate);

 public:
  Input<Int64> dpSeaAreaTid;
  std::vector<Input<>> dataProviders;

  Ptr<SceneObject> CurrentPage() const { return m_CurentInstance; }

 protected:
  void Initialize() override {
    if (!dpSeaAreaTid) return;
    Watch(dpSeaAreaTid);
    Follow(dpSeaAreaTid.Provider());
  }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    const Ptr<Int64> tid = dpSeaAreaTid.Value();
    if (!tid) return;
    const int64_t seaArea = tid->Value();
    Ptr<SceneObject> page = Lookup(StoryBookPages(), seaArea);
    if (page) {
      if (!Same(page, m_CurentInstance.Get())) {
        ShowPage(m_CurentInstance, false);
        m_CurentInstance = page;
      }
      ShowPage(page, true);
    } else {
      ShowPage(m_CurentInstance, false);
      const RowPtr<StoryBookSeaAreaInfoTable> row = StoryBookSeaAreaInfoTable::Get(seaArea);
      if (!row) return;
      const Ref<Template> asset = AssetManager::LoadAsset<Template>(row->page_template);
      if (!asset)
        return Log::Error("There is no template {0} for the story book's page of the sea area {1}", row->page_template,
                          seaArea);
      page = asset->Instantiate(Owner());
      page->GetTransform()->SetLocalPosition({});
      StoryBookPages()[seaArea] = page;
      m_CurentInstance = page;
    }
    DataProviderReference::BindInputs(page, dataProviders, Inactive::Skip);
  }

 private:
  static Ptr<SceneObject> Lookup(const std::unordered_map<int64_t, Weak<SceneObject>>& pages, int64_t seaArea) {
    const auto found = pages.find(seaArea);
    return found == pages.end() ? nullptr : Ptr<SceneObject>(found->second);
  }

  Weak<SceneObject> m_CurentInstance;
};

DESCRIBE(DRStoryBookLoadTemplate, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpSeaAreaTid), "海域编号")
    .Field(FIELD(dataProviders), "数据提供器");

/// Moves a transform to one of six local positions by the direction of a vector.
class DRTransformLocalPositionByPlayerDirection : public SourceRenderer<Vector2, Vector3> {
  REFLECTED(DRTransformLocalPositionByPlayerDirection);

 public:
  Input<> dataProvider;
  Input<Boolean> canExecute;
  Weak<Transform> targetTransform;
  Vec3 initialPosition;
  Vec3 leftRightPosition;
  Vec3 upPosition;
  Vec3 downPosition;
  Vec3 upLeftRightPosition;
  Vec3 downLeftRightPosition;

  /// The position for a direction; later rules win.
  Vec3 PositionFor(Vec2 direction) const {
    const float x = direction.x, y = direction.y;
    Vec3 chosen = initialPosition;
    if (x != 0 && y < 0) {
      chosen = downLeftRightPosition;
    } else if (x != 0 && y > 0) {
      chosen = upLeftRightPosition;
    }
    if (y > 0 && std::abs(x) < 1e-5f) chosen = upPosition;
    if (y < 0 && std::abs(x) < 1e-5f) chosen = downPosition;
    if (x != 0 && std::abs(y) < 1e-5f) chosen = leftRightPosition;
    return chosen;
  }

 protected:
  void Initialize() override { Watch(dataProvider); }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    const Ptr<Transform> target = targetTransform;
    if (!target || !canExecute.Or(false)) return;
    const Ptr<Object> value = dataProvider.Value();
    Vec2 direction;
    if (const Ptr<Vector2> flat = As<Vector2>(value)) {
      direction = flat->Value();
    } else if (const Ptr<Vector3> full = As<Vector3>(value)) {
      direction = {full->Value().x, full->Value().y};
    } else {
      return Log::Error("方向数据类型错误[{0}] {1}", value ? value->GetTypeInfo().Name() : "null", Owner()->Name());
    }
    target->SetLocalPosition(PositionFor(direction));
  }
};

DESCRIBE(DRTransformLocalPositionByPlayerDirection, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "方向")
    .Relied(FIELD(canExecute), "是否执行")
    .Field(FIELD(targetTransform), "目标")
    .Field(FIELD(initialPosition), "初始位置")
    .Field(FIELD(leftRightPosition), "左右位置")
    .Field(FIELD(upPosition), "上位置")
    .Field(FIELD(downPosition), "下位置")
    .Field(FIELD(upLeftRightPosition), "左右上位置")
    .Field(FIELD(downLeftRightPosition), "左右下位置");

}  // namespace project
