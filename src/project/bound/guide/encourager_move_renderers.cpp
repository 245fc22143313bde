// The encourager flies up to the player, follows it while it speaks, and flies home.
#include "base/math/smooth_damp.h"
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "engine/frame/frame.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"

namespace project {

class DREncouragerMove : public DataRenderer {
  REFLECTED(DREncouragerMove);

 public:
  enum class EncourageState : int32_t { Idle = 0, Lift = 1, Follow = 2, Talk = 3, Return = 4, Land = 5 };

  Input<Boolean> triggerDataProvider;
  Weak<DPStorageForBool> talkStateStorage;
  Weak<DPStorageForBool> finishStorage;
  /// Seconds.
  float talkStateDuration = 1;
  /// Seconds of the fly-up; also the smoothing time of the way home.
  float stageTime = 0.5f;
  Vec3 targetOffset{1, 1.5f, 0};

  EncourageState State() const { return m_EncourageState; }

 protected:
  void Initialize() override { WatchInputs(); }
  void Execute() override {}

  // Each change on its own: a rise that falls again within the frame, as a pulse does, still starts a visit. Only the
  // trigger's: the storages it writes are heard too, and the pulse that ends a visit would start the next.
  void OnEachValueChange(const ValueChange& change) override {
    if (!Same(change.obj, triggerDataProvider.Value())) return;
    const bool rose = change.value.boolValue() && !change.oldValue.boolValue();
    if (!rose || m_EncourageState != EncourageState::Idle) return;
    m_Time = 0;
    m_EncourageState = EncourageState::Lift;
  }

  // Enabling and disabling only send it home: its listener, not its switch, decides what it hears, so they neither
  // initialise it nor let its trigger go.
  void OnEnabled() override {
    m_Time = 0;
    m_EncourageState = EncourageState::Idle;
    m_OriginalPosition = GetTransform()->Position();
    if (const Ptr<SceneManager> manager = SceneManager::Instance())
      if (const Ptr<Component> player = manager->GetPlayer())
        if (const Ptr<SpritePlayer> sprite = player->FindComponent<SpritePlayer>()) m_SpritePlayer = sprite;
  }

  void OnDisabled() override {
    m_SpritePlayer = nullptr;
    GetTransform()->SetPosition(m_OriginalPosition);
    m_Time = 0;
    m_EncourageState = EncourageState::Idle;
  }

  void OnUpdate() override {
    if (!m_SpritePlayer) return;
    const float dt = Frame::Delta();
    switch (m_EncourageState) {
      case EncourageState::Idle:
        Return();
        break;
      case EncourageState::Lift:
        Approach(stageTime);
        if ((m_Time += dt) > stageTime) {
          m_Time = 0;
          m_EncourageState = EncourageState::Follow;
        }
        break;
      case EncourageState::Follow:
        Follow();
        if ((m_Time += dt) > 1.0f) {
          m_EncourageState = EncourageState::Talk;
          Pulse(talkStateStorage, false, true);
          m_Time = 0;
        }
        break;
      case EncourageState::Talk:
        Follow();
        if ((m_Time += dt) > talkStateDuration) {
          m_Time = 0;
          m_EncourageState = EncourageState::Return;
          Pulse(talkStateStorage, true, false);
        }
        break;
      case EncourageState::Return:
        Return();
        if (m_CurrentVelocity.LengthSquared() < 0.3f) m_EncourageState = EncourageState::Land;
        break;
      case EncourageState::Land:
        Return();
        if (m_CurrentVelocity.LengthSquared() < 0.1f) {
          m_Time = 0;
          m_EncourageState = EncourageState::Idle;
          Pulse(finishStorage, true, false);
        }
        break;
    }
  }

 private:
  /// Two writes, so that every listener sees a change even when the value ends as it was.
  static void Pulse(const Weak<DPStorageForBool>& storage, bool first, bool then) {
    const Ptr<DPStorageForBool> target = storage;
    if (!target) return;
    target->SetValue(first);
    target->SetValue(then);
  }

  void MoveToward(Vec3 target, float smoothTime) {
    const Ptr<Transform> transform = GetTransform();
    transform->SetPosition(SmoothDamp(transform->Position(), target, m_CurrentVelocity, smoothTime, Frame::Delta()));
  }

  void Return() {
    MoveToward(m_OriginalPosition, stageTime);
    GetTransform()->SetLocalScale(m_CurrentVelocity.x > 0 ? Vec3{-1, 1, 1} : Vec3{1, 1, 1});
  }

  void Approach(float smoothTime) {
    const Ptr<SpritePlayer> player = m_SpritePlayer;
    if (!player) return;
    const Vec3 at = player->Position();
    MoveToward(at + targetOffset, smoothTime);
    GetTransform()->SetLocalScale(at.x < GetTransform()->Position().x ? Vec3{1, 1, 1} : Vec3{-1, 1, 1});
  }

  void Follow() { Approach(0.2f); }

  Weak<SpritePlayer> m_SpritePlayer;
  Vec3 m_OriginalPosition;
  Vec3 m_CurrentVelocity;
  float m_Time = 0;
  EncourageState m_EncourageState = EncourageState::Idle;
};

DESCRIBE(DREncouragerMove, "Project.Runtime.Tarnwick.DataRendering.DataRenderer")
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(triggerDataProvider), "触发状态提供器")
    .Relied(FIELD(talkStateStorage), "发言状态暂存器（输出）")
    .Relied(FIELD(finishStorage), "鼓励结束暂存器（输出）")
    .Field(FIELD(talkStateDuration), "发言时间（秒）")
    .Field(FIELD(stageTime), "进场时间")
    .Field(FIELD(targetOffset), "目标位置偏移");
DESCRIBE_ENUM(DREncouragerMove::EncourageState, "Project.Runtime.Tarnwick.DataRendering.DataRenderer.DREncouragerMove",
              Idle, Lift, Follow, Talk, Return, Land);

}  // namespace project
