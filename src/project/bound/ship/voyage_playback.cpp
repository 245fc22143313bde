// The voyage under way on the sea map: the ship marker moves along the committed route by the clock, and the line
// behind it shows the part travelled.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/ui_extension/scroll_rect.h"
#include "forms/ui_extension/scroll_view_base.h"
#include "orvanta/time/time.h"
#include "project/ui/widgets/lines.h"

namespace project {

/// Moves the ship marker along the route from the voyage's start time over its duration, and draws the travelled
/// part. Each frame walks only the segments passed since the last one.
class DRSailing : public SourceRenderer<Int64> {
  REFLECTED(DRSailing);

 public:
  /// In ms.
  Input<Int64> dataProvider;
  /// In ms.
  Input<Int64> durationDataProvider;
  Input<List<Vector2>> pointsDataProvider;
  Weak<DPStorageForBool> targetStateStorage;
  Weak<LineForDummy> targetLine;
  Weak<SceneObject> targetSceneObject;
  float positionScale = 1;
  Input<Boolean> lockScrollViewDataProvider;

  int32_t PointIndex() const { return m_PointIndex; }

 protected:
  void OnCreated() override {
    m_ScrollView = Owner()->FindInParents<ScrollViewBase>(Inactive::Include);
    DataRenderer::OnCreated();
  }
  void Initialize() override {
    const Ptr<LineForDummy> line = targetLine;
    if (!line || !targetSceneObject) return;
    if (Start() < 1 || Duration() < 1) ResetLine({});
    Watch(dataProvider, durationDataProvider, pointsDataProvider);
    WatchItems(pointsDataProvider.Provider());
    Step(false);
  }
  void OnEachValueChange(const ValueChange& change) override {
    m_RouteChanged = m_RouteChanged || Same(change.obj, pointsDataProvider.Value());
  }
  void OnValueChange() override { Step(std::exchange(m_RouteChanged, false)); }
  void OnItemAdd() override { Step(true); }
  void OnItemDeleted() override { Step(true); }
  void Execute() override {}

  void OnLateUpdate() override {
    if (m_PointIndex < 0) return;
    const int64_t start = Start(), duration = Duration(), now = Time::NowMillisecond();
    const std::vector<Vec2> points = Points();
    // Past the end time the ship stays where the last frame put it; whether a voyage runs is the logic's to say.
    if (now >= start + duration || static_cast<size_t>(m_PointIndex) + 1 >= points.size()) {
      m_PointIndex = -1;
      return;
    }
    const double covered = m_Distance * static_cast<double>(now - start) / static_cast<double>(duration);
    double advance = covered - m_MoveDistance;
    for (size_t segment = static_cast<size_t>(m_PointIndex); segment + 1 < points.size(); ++segment) {
      const double length = SegmentLength(points, segment);
      const bool first = segment == static_cast<size_t>(m_PointIndex);
      const double remaining = first ? length - m_PointOffset : length;
      if (advance >= remaining) {
        advance -= remaining;
        if (segment + 2 == points.size()) {
          m_PointIndex = -1;
          break;
        }
        continue;
      }
      m_PointOffset = first ? m_PointOffset + advance : advance;
      m_PointIndex = static_cast<int32_t>(segment);
      const Vec2 at = Along(points, segment, m_PointOffset);
      Place(at);
      if (const Ptr<LineForDummy> line = targetLine) line->AddPoint({at});
      break;
    }
    m_MoveDistance = covered;
  }

 private:
  int64_t Start() const { return dataProvider.Or(0); }
  int64_t Duration() const { return durationDataProvider.Or(0); }
  std::vector<Vec2> Points() const {
    std::vector<Vec2> points;
    if (const Ptr<List<Vector2>> route = pointsDataProvider.Value()) {
      for (const Ref<Vector2>& point : *route) points.push_back(point->Value());
    }
    return points;
  }
  double SegmentLength(const std::vector<Vec2>& points, size_t segment) const {
    return (points[segment + 1] - points[segment]).Length() / positionScale;
  }
  /// The point `offset` along the segment, never beyond its ends.
  Vec2 Along(const std::vector<Vec2>& points, size_t segment, double offset) const {
    const double length = SegmentLength(points, segment);
    const float fraction = length > 0 ? static_cast<float>(std::clamp(offset / length, 0.0, 1.0)) : 0.f;
    return points[segment] + (points[segment + 1] - points[segment]) * fraction;
  }
  void ResetLine(const std::vector<Vec2>& points) {
    if (const Ptr<LineForDummy> line = targetLine) line->ResetLine(&points);
  }
  /// The state says whether the marker is shown; a voyage that has ended leaves it where it stopped.
  void Show(bool shown) {
    if (const Ptr<SceneObject> ship = targetSceneObject) ship->SetActive(shown);
    if (const Ptr<DPStorageForBool> state = targetStateStorage) state->SetValue(shown);
  }

  void Step(bool reset) {
    if (!targetLine || !targetSceneObject) return;
    const int64_t start = Start(), duration = Duration();
    const std::vector<Vec2> points = Points();
    if (start <= 0 || duration <= 0) return Show(false);
    if (points.size() < 2) {
      m_PointIndex = -1;
      ResetLine({});
      return Show(false);
    }
    if (m_PointIndex >= 0 && !reset) return;  // the ship is under way
    m_PointIndex = -1;
    m_Distance = 0;
    for (size_t segment = 0; segment + 1 < points.size(); ++segment) m_Distance += SegmentLength(points, segment);
    ResetLine({points.front()});
    const double covered =
        m_Distance * static_cast<double>(Time::NowMillisecond() - start) / static_cast<double>(duration);
    m_MoveDistance = m_PointOffset = covered;
    Vec2 at = points.back();
    for (size_t k = 1; k < points.size(); ++k) {
      const double length = SegmentLength(points, k - 1);
      if (m_PointOffset < length) {
        m_PointIndex = static_cast<int32_t>(k - 1);
        at = Along(points, k - 1, m_PointOffset);
        break;
      }
      m_PointIndex = static_cast<int32_t>(k);
      m_PointOffset -= length;
      if (const Ptr<LineForDummy> line = targetLine) line->AddPoint({points[k]});
    }
    // Past the last point nothing is left to walk; past the end time the next frame stops the walk.
    if (static_cast<size_t>(m_PointIndex) + 1 >= points.size()) m_PointIndex = -1;
    // The state says shown only once the ship is in place.
    if (const Ptr<SceneObject> ship = targetSceneObject) ship->SetActive(true);
    Place(at);
    if (const Ptr<DPStorageForBool> state = targetStateStorage) state->SetValue(true);
  }

  void Place(Vec2 at) {
    const Ptr<ScrollViewBase> view = m_ScrollView;
    const Ptr<forms::ScrollRect> scroll = view ? view->GetScrollRect() : nullptr;
    if (lockScrollViewDataProvider.Or(false) && scroll && scroll->content) {
      const Rect content = scroll->content->LocalRect();
      const Ptr<RectTransform> viewport =
          scroll->viewport ? Ptr<RectTransform>(scroll->viewport) : RectTransform::Of(this);
      const Rect area = viewport ? viewport->LocalRect() : Rect{};
      view->JumpToDestination(
          {std::clamp(area.width * 0.5f - at.x, std::min(area.width - content.width, 0.f), 0.f),
           std::clamp(area.height * 0.5f - at.y, std::min(area.height - content.height, 0.f), 0.f)});
    }
    if (const Ptr<SceneObject> ship = targetSceneObject) ship->GetTransform()->SetLocalPosition({at.x, at.y, 0});
  }

  double m_Distance = 0;
  double m_MoveDistance = 0;
  /// The point that starts the ship's segment; -1 while it does not move.
  int32_t m_PointIndex = -1;
  double m_PointOffset = 0;
  bool m_RouteChanged = false;
  Weak<ScrollViewBase> m_ScrollView;
};

DESCRIBE(DRSailing, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "开始时间")
    .Relied(FIELD(durationDataProvider), "持续时间")
    .Relied(FIELD(pointsDataProvider), "航线点")
    .Field(FIELD(targetStateStorage), "船显示暂存器")
    .Field(FIELD(targetLine), "航线")
    .Field(FIELD(targetSceneObject), "船")
    .Field(FIELD(positionScale), "位置缩放")
    .Field(FIELD(lockScrollViewDataProvider), "锁定滚动视图");

}  // namespace project
