// The sea map's route renderers: the route drawn while the map is dragged, its distance and its commit to the
// voyage; a reset to a straight route; and the map's full-screen overview.
#include "project/bound/ship/sailing_route.h"

#include <nlohmann/json.hpp>

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/ui/rect_transform.h"
#include "engine/device/preferences.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/form/form_root.h"
#include "forms/ui_extension/scroll_rect.h"
#include "forms/ui_extension/scroll_view_base.h"
#include "forms/ui_extension/scroll_view_for_free.h"
#include "orvanta/utility/routine_utility.h"
#include "project/ui/holders/scene_holders.h"
#include "project/ui/widgets/lines.h"

namespace project {

namespace {

// Load and Save share this key, so a change to it leaves routes that devices have already stored
// unread.
constexpr std::string_view kRouteKey = "Project.Tarnwick.DataRenderer.DRSailingLine.DRSailingLine";

float Length(Vec2 v) { return v.Length(); }

// Sums the segments between neighbours, so an empty list or a lone point gives 0. For (0,0),
// (3,4), (3,10) it adds 5 and 6 and returns 11, still in line units; callers divide by
// positionScale.
double LengthOf(const std::vector<Vec2>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += Length(points[i] - points[i - 1]);
  return total;
}

// Replaces the whole content, so an empty `points` is how callers wipe a stored route. An unset
// storage is skipped.
void Store(Ptr<DPStorageForList> storage, const std::vector<Vec2>& points) {
  if (!storage) return;
  storage->Clear();
  for (const Vec2 point : points) storage->Add(Vector2::New(point));
}

// May be null, when the provider is unset or holds no grid position; callers test it before use.
Ptr<Vector2Int> GridOf(Ptr<DataProvider> provider) { return As<Vector2Int>(ProvidedValue(provider)); }

}  // namespace

// Each point is pushed as a text, not as an object, so the elements are JSON strings that Read has
// to parse a second time. Coordinates are rounded to four decimals and an empty route becomes
// `[]`.
std::string SailingRoute::Write(const std::vector<Vec2>& points) {
  nlohmann::json list = nlohmann::json::array();
  for (const Vec2 point : points) list.push_back(Format("{{\"x\": {0:F4}, \"y\": {1:F4}}}", point.x, point.y));
  return list.dump();
}

std::vector<Vec2> SailingRoute::Read(std::string_view text) {
  std::vector<Vec2> points;
  if (text.empty()) return points;
  // With exceptions switched off, a text that fails to parse gives a discarded value, which is no
  // array and so ends as an empty route.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return points;
  for (const nlohmann::json& each : list) {
    // One bad element drops the points read so far as well: a route with a gap would join two
    // points that were never neighbours.
    if (!each.is_string()) return {};
    const nlohmann::json point = nlohmann::json::parse(each.get<std::string>(), nullptr, false);
    if (!point.is_object() || !point.contains("x") || !point.contains("y") || !point["x"].is_number() ||
        !point["y"].is_number()) {
      return {};
    }
    points.push_back({point["x"].get<float>(), point["y"].get<float>()});
  }
  return points;
}

std::vector<Vec2> SailingRoute::Load() { return Read(engine::Preferences::GetString(kRouteKey)); }

void SailingRoute::Save(const std::vector<Vec2>& points) {
  engine::Preferences::SetString(kRouteKey, Write(points));
  engine::Preferences::Save();
}

// Works on each axis from the pivot, the local rectangle and the world position. With pivot.x 0,
// width 100, area.x 0 and at.x 20, left is -50 + 0 + 20 = -30 and the right edge is 70, so 0 lies
// inside. The left and bottom edges count as inside, the right and top ones do not, so two
// rectangles that merely touch cannot both hold the origin.
bool SailingRoute::Covers(const SailingLineAcceptor& acceptor) {
  const Ptr<RectTransform> rect = RectTransform::Of(&acceptor);
  if (!rect) return false;
  const Rect area = rect->LocalRect();
  const Vec2 pivot = rect->Pivot();
  const Vec3 at = rect->Position();
  const float left = (pivot.x - 0.5f) * area.width + area.x + at.x;
  const float bottom = (pivot.y - 0.5f) * area.height + area.y + at.y;
  return left <= 0 && 0 < left + area.width && bottom <= 0 && 0 < bottom + area.height;
}

// Where rectangles overlap, the order of registration decides. Null when the line has no acceptors
// or none of them covers the origin.
Ptr<SailingLineAcceptor> SailingRoute::TargetOf(Ptr<Component> line, std::optional<Vec2i> own) {
  const auto* acceptors = SailingLineAcceptor::AcceptorsOf(line);
  if (!acceptors) return nullptr;
  for (const Weak<SailingLineAcceptor>& each : *acceptors) {
    const Ptr<SailingLineAcceptor> acceptor = each;
    if (!acceptor) continue;
    const Ptr<Vector2Int> grid = GridOf(acceptor->islandPositionDataProvider);
    // Skips by grid value. Without `own`, or for an acceptor whose grid is not available, nothing
    // is skipped and the rectangle alone decides.
    if (own && grid && grid->Value() == *own) continue;
    if (Covers(*acceptor)) return acceptor;
  }
  return nullptr;
}

/// Sits on every island of the sea map; the one of the player's island draws the route while the map is dragged,
/// measures it, and commits it when the voyage starts.
class DRSailingLine : public SourceRenderer<Vector2Int> {
  REFLECTED(DRSailingLine);

 public:
  // Grid position of the island this renderer sits on. IsCurrent compares it with
  // currentIslandPosition, and the planning, restoring and committing run just on the instance
  // where the two are equal.
  Input<Vector2Int> dataProvider;
  Weak<LineForDummy> targetLine;
  Input<Vector2Int> currentIslandPosition;
  Input<Vector2Int> targetPositionDataProvider;
  Input<Int64> itemIndexDataProvider;
  Input<Boolean> startSailingDataProvider;
  Input<Boolean> freeSailingDataProvider;
  Weak<DPStorageForDouble> targetDistanceStorage;
  // TakeTarget writes it and Commit reads it back, so a target has to be taken before a route is
  // committed.
  Weak<DPStorageForVector2Int> targetPositionStorage;
  Weak<DPStorageForInt64> targetIslandStorage;
  // While true, OnScroll leaves the plan alone and TouchUp keeps the stored points. Each change of
  // it runs TouchUp(true).
  Weak<DPStorageForBool> targetStateStorage;
  // Set to false when a drawing starts, and switched from false to true by Commit as the signal
  // that a route has been committed.
  Weak<DPStorageForBool> targetDoStateStorage;
  Weak<DPStorageForList> pointsStorage;
  /// Line units to a grid or distance unit.
  float positionScale = 1;

  static void Register(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor) {
    SailingLineAcceptor::Register(line, acceptor);
  }
  static void Unregister(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor) {
    SailingLineAcceptor::Unregister(line, acceptor);
  }

 protected:
  void OnCreated() override {
    m_ScrollView = Owner()->FindInParents<ScrollViewBase>(Inactive::Include);
    DataRenderer::OnCreated();
  }
  void OnFirstFrame() override {
    DataRenderer::OnFirstFrame();
    if (const Ptr<LineForDummy> line = targetLine) line->GetRectTransform()->SetPivot({0, 0});
  }
  void Initialize() override {
    if (!targetLine) return;
    if (!BoolOf(targetStateStorage) || !BoolOf(targetDoStateStorage)) {
      // Cleared before TouchUp so that the clean-up of an unfinished drawing cannot commit it;
      // `false` also keeps the view from being centred here.
      m_SailingReadyState = false;
      TouchUp(false);
    }
    if (IsCurrent()) {
      m_InitializeFrameCount = Frame::Count();
      // A position no item can have, so the first comparison in Restore sees a move and loads the
      // route. The frame count holds that back until a frame after this one.
      m_LastPosition = Vec3{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0};
    }
    for (const Ptr<DataProvider>& each : {Ptr<DataProvider>(targetDistanceStorage), startSailingDataProvider.Provider(),
                                          Ptr<DataProvider>(targetStateStorage), freeSailingDataProvider.Provider()}) {
      // The value objects themselves are registered, and OnEachValueChange tells them apart by
      // identity. A new source needs its branch there too.
      RegisterChangeEvent(ProvidedValue(each));
    }
    // AddUnique keeps a repeated initialisation from subscribing the handler twice; Dispose
    // removes it.
    if (const Ptr<forms::ScrollRect> scroll = ScrollRectOf()) scroll->OnValueChanged.AddUnique(this, &Self::OnScroll);
    // The view reports only moves, and a form shown again initialises its bindings over several frames: its last
    // report may have come before this planner listened, and the storages still hold the plan of the last time that
    // the map was open. So the plan starts from the view as it stands.
    if (IsCurrent() && !BoolOf(targetStateStorage)) ChooseTarget();
  }
  void Dispose() override {
    if (const Ptr<forms::ScrollRect> scroll = ScrollRectOf()) scroll->OnValueChanged.Remove(this, &Self::OnScroll);
  }
  // Empty because the work is driven by scroll reports, value changes and the late update instead.
  void Execute() override {}

  void OnLateUpdate() override { Restore(); }

  void OnEachValueChange(const ValueChange& change) override {
    if (!IsCurrent()) return;
    // Any switch between free and straight sailing discards the drawing, since its points were
    // gathered under the other mode.
    if (Same(change.obj, ProvidedValue(freeSailingDataProvider.Provider()))) {
      m_Distance = 0;
      ResetLine({});
      Store(pointsStorage, {});
      SetDistance(0);
    } else if (Same(change.obj, ProvidedValue(Ptr<DataProvider>(targetDistanceStorage)))) {
      const Ptr<LineForDummy> line = targetLine;
      const Ptr<SailingLineAcceptor> target = Target();
      if (target && line && !line->Points().empty()) {
        m_Distance = LengthOf(line->Points()) / positionScale;
        // This writes to the storage whose change led here. The figure is worked out from the line
        // and the target, not from the stored distance, so a second pass with the same line gives
        // the same number.
        SetDistance(DistanceTo(*target, m_Distance));
      } else if (const Ptr<Double> stored = As<Double>(change.obj)) {
        m_Distance = stored->Value();
      }
    } else if (Same(change.obj, ProvidedValue(Ptr<DataProvider>(targetStateStorage)))) {
      TouchUp(true);
    } else if (Same(change.obj, ProvidedValue(startSailingDataProvider.Provider()))) {
      const bool now = change.value.Is<bool>() && change.value.Get<bool>();
      const bool before = change.oldValue.Is<bool>() && change.oldValue.Get<bool>();
      // Reacts to the step from false to true alone; a repeated true or a reset to false starts
      // nothing.
      if (!now || now == before) return;
      const Ptr<SailingLineAcceptor> target = Target();
      if (!target) return;
      m_SailingReadyState = true;
      TakeTarget(*target);
      // TakeTarget writes storages, and a listener may come back through TouchUp, which commits
      // and clears the flag. Testing it again keeps that route from being committed a second time.
      if (m_SailingReadyState && IsCurrent()) Commit();
      m_SailingReadyState = false;
    }
  }

 private:
  static bool BoolOf(Ptr<DataProvider> provider) {
    const Ptr<Boolean> value = As<Boolean>(ProvidedValue(provider));
    return value && value->Value();
  }
  std::optional<Vec2i> Own() const {
    const Ptr<Vector2Int> own = dataProvider.Value();
    return own ? std::optional(own->Value()) : std::nullopt;
  }
  bool IsCurrent() const {
    const Ptr<Vector2Int> current = currentIslandPosition.Value();
    const std::optional<Vec2i> own = Own();
    return current && own && current->Value() == *own;
  }
  Ptr<forms::ScrollRect> ScrollRectOf() const {
    const Ptr<ScrollViewBase> view = m_ScrollView;
    return view ? view->GetScrollRect() : nullptr;
  }
  Ptr<SailingLineAcceptor> Target() const { return SailingRoute::TargetOf(targetLine, Own()); }
  // World vector from the line's transform to this item. Commit subtracts it before saving and
  // Restore adds it after loading, so the two must use the same measure.
  Vec2 Offset() const {
    const Ptr<LineForDummy> line = targetLine;
    const Vec3 delta = GetTransform()->Position() - (line ? line->GetTransform()->Position() : Vec3{});
    return {delta.x, delta.y};
  }
  /// Where item `itemIndexDataProvider` stands in the middle of the view.
  Vec2 CentredPosition() const {
    const Ptr<ScrollViewBase> view = m_ScrollView;
    return view ? view->GetItemPosition(static_cast<int32_t>(itemIndexDataProvider.Or(0)), {0.5f, 0.5f}) : Vec2{};
  }
  void SetDistance(double distance) {
    if (const Ptr<DPStorageForDouble> storage = targetDistanceStorage) storage->SetValue(distance);
  }
  void ResetLine(const std::vector<Vec2>& points) {
    const Ptr<LineForDummy> line = targetLine;
    if (!line) return;
    line->ResetLine(&points);
  }
  // Position and island id are written independently: a value the target cannot supply leaves the
  // earlier one in its storage.
  void TakeTarget(const SailingLineAcceptor& target) {
    if (const Ptr<DPStorageForVector2Int> position = targetPositionStorage) {
      if (const Ptr<Vector2Int> grid = GridOf(target.islandPositionDataProvider)) position->SetValue(grid->Value());
    }
    if (const Ptr<DPStorageForInt64> island = targetIslandStorage) {
      if (const Ptr<Int64> tid = As<Int64>(ProvidedValue(target.islandDataProvider))) island->SetValue(tid->Value());
    }
  }
  /// The island under the middle of the view. The ship's own island is no target: under the middle, as over open
  /// water, the plan names none.
  void ChooseTarget() {
    if (const Ptr<SailingLineAcceptor> target = Target()) {
      TakeTarget(*target);
    } else if (const Ptr<DPStorageForInt64> island = targetIslandStorage) {
      // DRSailingLineReset takes ids above 0 as a chosen island, so -1 means no target. The
      // position storage is not cleared, so the id is what tells whether there is a target.
      island->SetValue(-1);
    }
  }
  /// The drawn length, with the gap to the target's point, and never below the straight grid distance.
  double DistanceTo(const SailingLineAcceptor& target, double drawn) const {
    const Ptr<LineForDummy> line = targetLine;
    const Ptr<Vector2Int> other = GridOf(target.islandPositionDataProvider);
    const std::optional<Vec2i> own = Own();
    if (!line || !other || !own) return drawn;
    const Vec2 step = ToVec2(other->Value()) - ToVec2(*own);
    const double direct = Length(step);
    if (!line->Points().empty()) {
      // The gap is in line units and ignored up to 0.5. With positionScale 100 and a step of
      // (3,4), the target's point is (300,400) from the front. A line that ends at (270,360) has
      // drawn 4.5 and leaves a gap of 50, which adds 0.5 and gives 5, equal to the direct
      // distance.
      const float gap = Length(line->Points().back() - (line->Points().front() + step * positionScale));
      if (gap > 0.5f) drawn += gap / positionScale;
    }
    return std::max(drawn, direct);
  }

  // Runs on each late update, but acts when the item's centred position has changed since the last
  // pass. It refills pointsStorage and leaves the line itself untouched.
  void Restore() {
    if (!m_LastPosition || Frame::Count() == m_InitializeFrameCount || !Initialized() || !IsCurrent()) return;
    const Ptr<Vector2Int> target = targetPositionDataProvider.Value();
    if (!target || !dataProvider.Value()) return;
    const Vec2 centred = CentredPosition();
    const Vec3 at{centred.x, centred.y, 0};
    const Vec3 delta = at - *m_LastPosition;
    // Compares squared lengths, so 1e-10 stands for a move of 0.00001.
    if (Dot(delta, delta) < 1e-10f) return;
    std::vector<Vec2> points = SailingRoute::Load();
    if (points.size() <= 1) {
      // Without a saved route of at least two points, a straight one is made relative to this
      // island: own (2,1), target (5,1) and scale 10 give (0,0) and (30,0).
      points = {Vec2{}, ToVec2(target->Value()) * positionScale - ToVec2(*Own()) * positionScale};
    }
    const Vec2 offset = Offset();
    for (Vec2& point : points) point += offset;
    Store(pointsStorage, points);
    m_LastPosition = at;
  }

  void OnScroll() {
    if (BoolOf(targetStateStorage) || !IsCurrent()) return;
    const Ptr<forms::ScrollRect> scroll = ScrollRectOf();
    // How far the content stands from the place where this item is centred; zero means the map
    // rests on the ship's island.
    const Vec2 moved = CentredPosition() - (scroll && scroll->content ? scroll->content->AnchoredPosition() : Vec2{});
    ChooseTarget();
    if (m_DrawState) return Touching(moved);
    // A shift of one unit or less starts no drawing, though the target above has been chosen
    // already.
    if (Length(moved) > 1) TouchDown(moved);
  }

  // Starts a new plan: the old line, points, distance and commit signal are cleared before the
  // first point is added, because Touching measures from whatever the line still holds.
  void TouchDown(Vec2 at) {
    m_Distance = 0;
    m_DrawState = true;
    m_SailingReadyState = false;
    if (const Ptr<DPStorageForBool> done = targetDoStateStorage) done->SetValue(false);
    ResetLine({});
    Store(pointsStorage, {});
    SetDistance(0);
    if (const auto* acceptors = SailingLineAcceptor::AcceptorsOf(targetLine)) {
      const bool ownIsland = std::ranges::any_of(*acceptors, [&](const Weak<SailingLineAcceptor>& each) {
        return each && Same(each->islandPositionDataProvider.Get(), dataProvider.Provider().Get());
      });
      // Puts the island's own point in first, so the line begins at the island and not where the
      // drag was first noticed. The match is by provider identity, not by grid value.
      if (ownIsland) Touching({});
    }
    Touching(at);
  }

  void Touching(Vec2 at) {
    const Ptr<LineForDummy> line = targetLine;
    if (!line) return;
    const Ptr<FormRoot> root = FormRoot::Instance();
    const Vec3 scale = root ? root->GetTransform()->LocalScale() : Vec3::One();
    const Vec2 offset = Offset();
    // `at` is in the form's units and the offset in world units, so the offset is divided by the
    // root's scale: an offset of 2 at scale 0.01 becomes 200. Without a root the scale is one.
    const Vec2 point{at.x + offset.x / scale.x, at.y + offset.y / scale.y};
    // Has to come before AddPoint below, since it measures from the previous last point.
    if (!line->Points().empty()) m_Distance += Length(line->Points().back() - point) / positionScale;
    if (const Ptr<SailingLineAcceptor> target = Target()) {
      SetDistance(line->Points().empty() ? std::max<double>(m_Distance, DistanceTo(*target, 0))
                                         : DistanceTo(*target, m_Distance));
    }
    m_DrawState = true;
    // Free sailing adds a point with every report. Otherwise the first point alone is set here.
    if (line->Points().empty() || freeSailingDataProvider.Or(false)) line->AddPoint({point});
  }

  void TouchUp(bool revert) {
    // Stands before the early return, so the view is centred even when nothing was being drawn.
    if (revert && IsCurrent()) Centre();
    if (!m_DrawState && !m_SailingReadyState) return;
    // Commit reads the line's points, so it must run before ResetLine empties them.
    if (IsCurrent() && m_SailingReadyState) Commit();
    m_SailingReadyState = false;
    if (!m_DrawState) return;
    m_Distance = 0;
    m_DrawState = false;
    ResetLine({});
    // While the voyage is on, the stored points stay, so the renderers that read them keep the
    // route after the drawing is gone.
    if (!BoolOf(targetStateStorage)) Store(pointsStorage, {});
    SetDistance(0);
  }

  void Centre() {
    const Ptr<ScrollViewBase> view = m_ScrollView;
    if (!view) return;
    view->JumpToItem(static_cast<int32_t>(itemIndexDataProvider.Or(0)), {0.5f, 0.5f});
    // Ends any leftover scroll movement, which would otherwise carry the view off the item again.
    if (const Ptr<forms::ScrollRect> scroll = view->GetScrollRect()) scroll->StopMovement();
  }

  void Commit() {
    const Ptr<LineForDummy> line = targetLine;
    const Ptr<Vector2Int> target = As<Vector2Int>(ProvidedValue(Ptr<DataProvider>(targetPositionStorage)));
    const std::optional<Vec2i> own = Own();
    // A route needs two points and a target other than the ship's own island; failing that,
    // nothing is saved or signalled and the drawing stays as it is.
    if (!line || !target || !own || line->Points().size() < 2 || target->Value() == *own) return;
    const Vec2 step = ToVec2(target->Value()) - ToVec2(*own);
    const Vec2 end = line->Points().front() + step * positionScale;
    // Closes the route at the target's point. With scale 100, a step of (3,0) and a front of
    // (10,0), the end is (310,0): a last point of (309.8,0) is left as it is, while (300,0) gets
    // the end added.
    if (Length(line->Points().back() - end) > 0.5f) line->AddPoint({end});
    const std::vector<Vec2> points = line->Points();
    const double length = LengthOf(points) / positionScale;
    // Kept relative to this item, so that a later map finds the route where it left it.
    std::vector<Vec2> stored = points;
    const Vec2 offset = Offset();
    for (Vec2& point : stored) point -= offset;
    SailingRoute::Save(stored);
    Store(pointsStorage, points);
    SetDistance(std::max<double>(length, Length(step)));
    if (const Ptr<DPStorageForBool> done = targetDoStateStorage) {
      // Setting false first makes the true that follows a change, even if the storage was already
      // true. The route and its distance are stored before this, so listeners find them complete.
      done->SetValue(false);
      done->SetValue(true);
    }
    // Stops Restore from writing over the committed points until the next initialisation sets a
    // position again.
    m_LastPosition.reset();
  }

  // True from the first shift beyond one unit until TouchUp; it decides whether a scroll report
  // begins a drawing or continues one.
  bool m_DrawState = false;
  // Set just for the handling of a start request; while it is set, TouchUp commits the drawing
  // before clearing it.
  bool m_SailingReadyState = false;
  Weak<ScrollViewBase> m_ScrollView;
  /// While empty, nothing is restored.
  std::optional<Vec3> m_LastPosition;
  int64_t m_InitializeFrameCount = -1;
  // Drawn length in grid units, before DistanceTo adds the gap to the target.
  double m_Distance = 0;
};

DESCRIBE(DRSailingLine, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "岛屿位置")
    .Field(FIELD(targetLine), "航线")
    .Relied(FIELD(currentIslandPosition), "当前岛屿位置")
    .Field(FIELD(targetPositionDataProvider), "目标位置")
    .Field(FIELD(itemIndexDataProvider), "列表序号")
    .Field(FIELD(startSailingDataProvider), "开始航行")
    .Field(FIELD(freeSailingDataProvider), "自由航行")
    .Field(FIELD(targetDistanceStorage), "距离暂存器")
    .Field(FIELD(targetPositionStorage), "目标位置暂存器")
    .Field(FIELD(targetIslandStorage), "目标岛屿暂存器")
    .Field(FIELD(targetStateStorage), "航行状态暂存器")
    .Field(FIELD(targetDoStateStorage), "提交暂存器")
    .Field(FIELD(pointsStorage), "航线点暂存器")
    .Field(FIELD(positionScale), "位置缩放");

/// Rebuilds the planned route as a straight line to the chosen island, or back to its start point alone.
class DRSailingLineReset : public DataRenderer {
  REFLECTED(DRSailingLineReset);

 public:
  Weak<LineForDummy> targetLine;
  Input<Vector2Int> currentIslandPosition;
  Weak<DPStorageForVector2Int> targetPositionStorage;
  Weak<DPStorageForInt64> targetIslandStorage;
  Weak<DPStorageForDouble> targetDistanceStorage;
  Weak<DPStorageForList> pointsStorage;
  float positionScale = 1;

 protected:
  void Execute() override {
    const Ptr<LineForDummy> line = targetLine;
    if (!line) return;
    const auto distance = [&](double value) {
      if (const Ptr<DPStorageForDouble> storage = targetDistanceStorage) storage->SetValue(value);
    };
    // Without a first point there is no place to start a straight route from, so the stored points
    // and the distance are cleared instead.
    if (line->Points().empty()) {
      Store(pointsStorage, {});
      return distance(0);
    }
    // Copied out, because ResetLine below replaces the points it comes from.
    const Vec2 first = line->Points().front();
    const Ptr<Int64> island = As<Int64>(ProvidedValue(Ptr<DataProvider>(targetIslandStorage)));
    const Ptr<Vector2Int> target = As<Vector2Int>(ProvidedValue(Ptr<DataProvider>(targetPositionStorage)));
    const Ptr<Vector2Int> current = currentIslandPosition.Value();
    // An id of 0 or less, a missing position or a target on the ship's own island all fall through
    // to the single point.
    if (island && island->Value() > 0 && target && current && target->Value() != current->Value()) {
      const std::vector<Vec2> points{first,
                                     first + (ToVec2(target->Value()) - ToVec2(current->Value())) * positionScale};
      line->ResetLine(&points);
      Store(pointsStorage, points);
      // With first (5,5), current (1,1), target (4,5) and scale 10, the end is (35,45); the length
      // 50 divided by 10 stores 5.
      return distance(LengthOf(points) / positionScale);
    }
    // Keeping the start point, rather than emptying the line, lets a later run draw straight from
    // it once an island is chosen.
    const std::vector<Vec2> points{first};
    Store(pointsStorage, points);
    distance(0);
    line->ResetLine(&points);
  }
};

DESCRIBE(DRSailingLineReset, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetLine), "航线")
    .Field(FIELD(currentIslandPosition), "当前岛屿位置")
    .Field(FIELD(targetPositionStorage), "目标位置暂存器")
    .Field(FIELD(targetIslandStorage), "目标岛屿暂存器")
    .Field(FIELD(targetDistanceStorage), "距离暂存器")
    .Field(FIELD(pointsStorage), "航线点暂存器")
    .Field(FIELD(positionScale), "位置缩放");

/// Scales the sea map's content to fill its view, and puts it back.
class DRSailingScrollRectContentFullScreen : public DataRenderer {
  REFLECTED(DRSailingScrollRectContentFullScreen);

 public:
  Input<Boolean> isFullDataProvider;
  Weak<ScrollViewForFree> scrollViewForFree;

 protected:
  void Initialize() override {
    Watch(isFullDataProvider);
    const Ptr<ScrollViewForFree> view = scrollViewForFree;
    if (!view) return;
    m_scrollRect = view->GetScrollRect();
    view->ItemPositionChangedEvent.AddUnique(this, &Self::OnScrollRectChange);
  }
  void Dispose() override {
    if (const Ptr<ScrollViewForFree> view = scrollViewForFree) {
      view->ItemPositionChangedEvent.Remove(this, &Self::OnScrollRectChange);
    }
    m_scrollRect = nullptr;
    m_InitializePosition = {};
    // Reset along with the saved position, so the next entry into full screen records a fresh one.
    m_Full = false;
  }
  // Hidden, it keeps its subscriptions and the position to go back to; only its destruction lets them go.
  void OnDisabled() override {}
  void OnValueChange() override { Execute(); }

  void Execute() override {
    const Ptr<forms::ScrollRect> scroll = m_scrollRect;
    const Ptr<RectTransform> content = scroll ? Ptr<RectTransform>(scroll->content) : nullptr;
    if (!content) return;
    if (isFullDataProvider.Or(false)) {
      const Rect view = scroll->ViewRect()->LocalRect(), area = content->LocalRect();
      // A layout while full runs this again; the position to go back to is the one from before.
      if (!m_Full) m_InitializePosition = content->AnchoredPosition();
      m_Full = true;
      content->SetAnchoredPosition({1, 1});
      // An area without width or height would divide by zero, so the scale is left as it was.
      if (area.width > 0 && area.height > 0) {
        // Each axis is fitted on its own: a view of 1920 by 1080 over an area of 3840 by 1440
        // gives 0.5 and 0.75, so the proportions change when the two shapes differ.
        content->GetTransform()->SetLocalScale({view.width / area.width, view.height / area.height, 0});
      }
    } else {
      m_Full = false;
      content->GetTransform()->SetLocalScale(Vec3::One());
      content->SetAnchoredPosition(m_InitializePosition);
    }
  }

 private:
  void OnScrollRectChange() {
    if (!isFullDataProvider.Or(false)) return;
    Execute();
    // The second run, a frame later, picks up sizes that change after this event. Both runs leave
    // the saved position alone, as m_Full is already set.
    RoutineUtility::DelayOneFrame(
        this, [this] { Execute(); }, "DRSailingScrollRectContentFullScreen.OnScrollRectChange");
  }

  Weak<forms::ScrollRect> m_scrollRect;
  /// The content's anchored position on entering full screen.
  Vec2 m_InitializePosition;
  // Marks that m_InitializePosition holds the position from before full screen and must not be
  // overwritten by the full-screen one.
  bool m_Full = false;
};

DESCRIBE(DRSailingScrollRectContentFullScreen, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(isFullDataProvider), "是否全屏")
    .Field(FIELD(scrollViewForFree), "自由滚动视图");

}  // namespace project
