// The talk window's entry: it starts the talk with a character, and offers the character's tasks on the first line.
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/form_pre_open.h"
#include "tarnwick/data_rendering/base/data_consumer.h"
#include "tarnwick/data_rendering/base/input.h"
#include "tarnwick/data_rendering/base/value_types.h"

namespace project {

/// Enters the talk of a character, or the forced talk, when the window opens. Its task buttons belong to the first
/// line only.
class DRTalkStart : public DataRenderer, public ISourceDataType, public IFormPreOpen {
  REFLECTED(DRTalkStart);

 public:
  Input<Int64> forceTalkTid;
  Input<Int64> spriteDataProvider;
  Input<Int64> talkDataProvider;
  /// The asset name of a task button.
  std::string enterTaskTalkTemplate;
  Weak<Transform> parent;

  Types SourceType() const override { return TypesOf<Int64>(); }
  void PreOpen() override { Prepare(); }

 protected:
  void OnCreated() override {
    DataRenderer::OnCreated();
    Prepare();
  }
  void OnDestroyed() override {
    for (const Weak<SceneObject>& each : m_ButtonList) {
      if (const Ptr<SceneObject> button = each) Destroy(button);
    }
    m_ButtonList.clear();
    m_Prepared = false;
    DataRenderer::OnDestroyed();
  }

  void Initialize() override { Watch(talkDataProvider.Provider()); }
  void Dispose() override {
    m_StartTalk = 0;
    for (const auto& [task, button] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> shown = button) {
        shown->SetActive(false);
        m_ButtonList.push_back(shown);
      }
    }
    m_ButtonLoadStateMap.Clear();
  }
  void OnValueChange() override {
    const int64_t talk = talkDataProvider.Value() ? talkDataProvider->Value() : 0;
    if (m_ButtonLoadStateMap.Empty() || talk == m_StartTalk) return;
    for (const auto& [task, button] : m_ButtonLoadStateMap) {
      if (const Ptr<SceneObject> shown = button) shown->SetActive(false);
    }
  }

  void Execute() override {
    // TODO(talk): with the controller, a forced talk enters EnterNPCActivatedTalk(forceTalkTid); otherwise
    // "对话精灵不存在" for sprite 0, and a successful EnterStartTalkId(sprite) keeps the current talk as m_StartTalk
    // and loads the sprite's task buttons.
    Log::Error("对话控制器不存在");
  }

 private:
  static constexpr int kPreparedButtons = 3;

  void Prepare() {
    if (std::exchange(m_Prepared, true)) return;
    const Ptr<Transform> row = parent;
    for (int i = 0; i < kPreparedButtons; ++i) {
      AssetManager::InstantiateAssetAsync(enterTaskTalkTemplate,
                                          Callback<void(Ptr<SceneObject>)>(this, &Self::OnPrepared),
                                          row ? row->Owner() : nullptr);
    }
  }
  void OnPrepared(Ptr<SceneObject> button) {
    if (!button) return;
    button->SetActive(false);
    m_ButtonList.push_back(button);
  }

  OrderedMap<Tid, Weak<SceneObject>> m_ButtonLoadStateMap;
  std::vector<Weak<SceneObject>> m_ButtonList;
  int64_t m_StartTalk = 0;
  bool m_Prepared = false;
};
DESCRIBE(DRTalkStart, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Field(FIELD(forceTalkTid), "强制对话提供器")
    .Field(FIELD(spriteDataProvider), "精灵提供器")
    .Relied(FIELD(talkDataProvider), "对话提供器")
    .Field(FIELD(enterTaskTalkTemplate), "任务按钮模板")
    .Field(FIELD(parent), "父节点");

}  // namespace project
