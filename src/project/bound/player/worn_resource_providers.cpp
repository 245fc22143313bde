// The resource that the player wears, foreseen between the server's updates.
#include "base/math/numbers.h"
#include "base/system/fresh_start.h"
#include "binding/base/data_provider_of.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// Foresees, between the server's updates, a property of the resource that the player wears: a level that drains or
/// fills at a speed that the player's scene and being on board decide, in units an hour. Only time online counts.
class DPGlobalPlayerWearResourcePropertyHandleForAuto : public DataProviderOf<Int64> {
  REFLECTED(DPGlobalPlayerWearResourcePropertyHandleForAuto);

  /// A change of speed by less than this, the single-precision 0.01, is taken for none.
  static constexpr double kSpeedChange = 0.009999999776482582;
  // Speed in units an hour times elapsed milliseconds, divided by this, gives units: -120 over
  // 600,000 ms is -20.
  static constexpr double kHourMs = 3'600'000;

  Input<Int64> dataProvider;
  Input<Int64> maxValueDataProvider;
  Input<Int64> startTimeDataProvider;
  Input<Double> percentVelocityDataProvider;
  Input<Double> tempValueDataProvider;
  uint32_t m_Timer = 0;
  // The origin of the running step, set by Calculate together with m_StepValue; OnTick measures
  // from this pair and leaves it as it is.
  int64_t m_StepStartTime = 0;
  double m_StepValue = 0;

 public:
  // The speed remembered for a start time, shared by every instance.
  static inline double m_LastVelocity = 0;
  static inline int64_t m_LastStartTime = 0;

 private:
  // A property that is absent or no Int64 reads as 0 in GlobalInt, which Velocity takes as not
  // being in a dungeon or indoor scene.
  static Ref<Object> Global(int64_t code) { return TarnwickManager::Instance()->GetDynamicProperty(code); }
  static int64_t GlobalInt(int64_t code) {
    const Ref<Int64> value = Cast<Int64>(Global(code));
    return value ? value->Value() : 0;
  }

  Ref<Object> Initialize() override {
    WatchInputs();
    // These are the four properties that Velocity reads; one it came to read as well would belong
    // here too.
    for (const int64_t code :
         {logic::DynamicPropertyCode::G_ISLAND, logic::DynamicPropertyCode::G_DUNGEON,
          logic::DynamicPropertyCode::G_INDOOR_SCENE_TID, logic::DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD})
      RegisterChangeEvent(Global(code));
    Ref<Int64> value = Int64::New(0);
    Calculate(*value);
    return value;
  }
  void OnValueChange() override {
    if (Result()) Calculate(*Result());
  }
  void Dispose() override { StopTimer(); }

  // A dungeon outranks an indoor scene, and that the island's own. A dungeon without a row leaves
  // scene 0 and does not fall back on the others.
  double Velocity() const {
    const RowPtr<IslandTable> island = IslandTable::Get(GlobalInt(logic::DynamicPropertyCode::G_ISLAND));
    int64_t scene = island ? island->scene : 0;
    if (const int64_t dungeon = GlobalInt(logic::DynamicPropertyCode::G_DUNGEON); dungeon != 0) {
      const RowPtr<DungeonTable> row = DungeonTable::Get(dungeon);
      scene = row ? row->scene : 0;
    } else if (const int64_t indoor = GlobalInt(logic::DynamicPropertyCode::G_INDOOR_SCENE_TID); indoor != 0) {
      scene = indoor;
    }
    const Ref<Boolean> onBoard = Cast<Boolean>(Global(logic::DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD));
    const RowPtr<SceneTable> row = SceneTable::Get(scene);
    const double base = !row ? 0 : onBoard && onBoard->Value() ? row->soda_add_speed : row->soda_reduce_speed;
    // The percentage part scales with the maximum: 1 percent of a maximum of 100 adds 1 * 36 * 100
    // = 3,600 units an hour, one a second.
    return base + *percentVelocityDataProvider * 36 * static_cast<double>(*maxValueDataProvider);
  }

  void Calculate(Int64& value) {
    const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
    // Before the login data arrives the value stays as it was, which is 0 straight after
    // Initialize.
    if (!sync || !sync->HasDataLogin()) return StopTimer();
    int64_t start = *startTimeDataProvider;
    const int64_t limit = *maxValueDataProvider;
    const double speed = Velocity();
    const int64_t now = Time::NowMillisecond();
    double remembered = speed;
    // The first calculation for a start time records its speed; later ones, from whichever
    // instance, compare theirs with that record.
    if (start == m_LastStartTime) {
      remembered = m_LastVelocity;
    } else {
      m_LastStartTime = start;
      m_LastVelocity = speed;
    }
    // Time before the change ran at another speed, so it is not charged at the new one: elapsed
    // time counts from now.
    if (std::abs(remembered - speed) >= kSpeedChange) start = now;
    double carry = *tempValueDataProvider;
    // A carry gathered in the other direction, such as 0.4 at speed -60, is dropped, and the zero
    // start shows the plain base without a timer.
    if (speed * carry < 0) carry = 0, start = 0;
    const int64_t base = *dataProvider;
    if (start == 0) {
      value.SetValue(base);
      return StopTimer();
    }
    const pb::role_login login = sync->DataLogin();
    // A logout before the start puts the whole span in this session. Otherwise the offline gap is
    // cut out: start 1,000, logout 4,000, login 9,000 and now 11,000 give 3,000 + 2,000 = 5,000
    // ms. The max keeps a login time ahead of the local clock from subtracting.
    const int64_t online = login.logout_time() < start
                               ? now - start
                               : (login.logout_time() - start) + std::max<int64_t>(now - login.login_time(), 0);
    // The carry joins before the conversion to whole units, so a carry of 0.5 and a change of 0.5
    // make one unit.
    const int64_t candidate = base + ToInt64(carry + speed * static_cast<double>(online) / kHourMs);
    if (speed > 0 && candidate >= limit) {
      value.SetValue(limit);
      return StopTimer();
    }
    m_StepValue = static_cast<double>(candidate);
    if (speed < 0 && candidate <= 0) {
      value.SetValue(0);
      return StopTimer();
    }
    m_StepStartTime = now;
    // Calculate runs again on changes while a timer may be going; dropping the old one first keeps
    // a single timer for each instance.
    StopTimer();
    value.SetValue(candidate);
    m_Timer = StartTimer(500, 500, 0, &Self::OnTick, "DPGlobalPlayerWearResourcePropertyHandleForAuto");
  }

  void OnTick() {
    const Ptr<Int64> value = Result();
    if (!value) return;
    const int64_t limit = *maxValueDataProvider;
    // Counted from the step's origin, not from the value shown: at -60 an hour, 500 ms moves only
    // about -0.008, which whole units would lose at each tick.
    const double moved =
        m_StepValue + Velocity() * static_cast<double>(Time::NowMillisecond() - m_StepStartTime) / kHourMs;
    // std::clamp needs its lower bound no greater than its upper, hence the max for a negative
    // limit.
    const int64_t next = std::clamp<int64_t>(ToInt64(moved), 0, std::max<int64_t>(limit, 0));
    value->SetValue(next);
    // At either bound Calculate works the value out again from the inputs and decides whether the
    // timer ends.
    if (next <= 0 || next >= limit) Calculate(*value);
  }

  void StopTimer() {
    TimerManager::Remove(m_Timer);
    m_Timer = 0;
  }
};

// The remembered pair is static and outlives the instances, so it is cleared here rather than in
// Dispose.
ON_FRESH_START(WornResourceSpeed) {
  DPGlobalPlayerWearResourcePropertyHandleForAuto::m_LastVelocity = 0;
  DPGlobalPlayerWearResourcePropertyHandleForAuto::m_LastStartTime = 0;
}

DESCRIBE(DPGlobalPlayerWearResourcePropertyHandleForAuto, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/玩家-穿戴的资源属性自动计算")
    .Relied(FIELD(dataProvider), "穿戴资源属性数据提供器")
    .Relied(FIELD(maxValueDataProvider), "属性上限数据提供器")
    .Relied(FIELD(startTimeDataProvider), "自动变化计算开始时间数据提供器")
    .Relied(FIELD(percentVelocityDataProvider), "百分比属性变化速度数据提供器")
    .Relied(FIELD(tempValueDataProvider), "属性变化临时数据提供器");

}  // namespace project
