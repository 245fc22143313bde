/*
 * Turns a snapshot of flat areas into a polygon mesh and answers nearest-point and path questions
 * on it. The constructor does the whole build: CellGround marks square cells, the walkable ones
 * become Recast spans, Recast shrinks them by the agent's radius and cuts them into polygons, and
 * Detour lays these out for searching. The result lives in the Detour struct, whose query stays
 * null when there was no ground to build from. Nearest and FindPath test that pointer first, so an
 * empty mesh answers with nothing or Invalid, while a build step that fails throws.
 */
#include "display/navigation/navigation_mesh.h"

#include "display/navigation/recast.h"

namespace display {

namespace {

// Cells of the ground, by what covers them. What is not walkable wins over what is.
constexpr uint8_t kUncovered = 0;
// The order of the values matters: CoverRow keeps the larger of the old and new mark, so areas can
// be covered in any order and a blocked cell never turns walkable again.
constexpr uint8_t kWalkable = 1;
constexpr uint8_t kBlocked = 2;

// Detour counts its search nodes in 16 bits.
constexpr int kSearchNodes = 65535;
// A path through more polygons than this is cut short, and FindPath then reports it as Partial,
// because its last polygon is not the end's.
constexpr int kMaxPathPolygons = 8192;
constexpr int kMaxCorners = 4096;

/// The ground as square cells, each marked by the areas that cover its centre.
class CellGround {
 public:
  CellGround(Rect bounds, float cellSize)
      : m_Origin(bounds.Min()),
        m_Cell(cellSize),
        m_Width(std::max(1, CeilToInt32(bounds.width / cellSize))),
        m_Height(std::max(1, CeilToInt32(bounds.height / cellSize))),
        m_Marks(static_cast<size_t>(m_Width) * m_Height, kUncovered) {}

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  uint8_t At(int column, int row) const { return m_Marks[static_cast<size_t>(row) * m_Width + column]; }

  void Cover(const NavigationSnapshot::Area& area) {
    const uint8_t mark = area.walkable ? kWalkable : kBlocked;
    const ColliderShape& shape = area.shape;
    CoverOddInside(shape.area, mark);
    CoverOddInside(shape.walls, mark);
    for (const ColliderShape::Disc& disc : shape.discs) CoverDisc(disc.center, disc.radius, mark);
    // The rim widens the area by the rounding. Its inner half falls on the area itself and changes
    // nothing there, since the mark is the same.
    if (shape.rounding > 0) {
      for (const Contour& path : shape.area) CoverRim(path, shape.rounding, mark);
    }
    for (const Contour& piece : area.pieces) CoverOddInside(std::span(&piece, 1), mark);
  }

 private:
  float RowY(int row) const { return m_Origin.y + (static_cast<float>(row) + 0.5f) * m_Cell; }
  /// The first row whose centre is at `y` or above.
  int RowFrom(float y) const { return CeilToInt32((y - m_Origin.y) / m_Cell - 0.5f); }
  // With an origin of 0 and cells of 1, 2.5 is the centre of cell 2 and gives 2, while 2.6 gives
  // ceil(2.1) = 3. Used for both ends of a range, this makes it half-open, so that two shapes
  // sharing an edge neither both claim a centre on it nor both leave it out.
  int ColumnFrom(float x) const { return CeilToInt32((x - m_Origin.x) / m_Cell - 0.5f); }

  /// The cells of the row whose centres lie from `left` up to `right`.
  void CoverRow(int row, float left, float right, uint8_t mark) {
    const int first = std::max(0, ColumnFrom(left));
    const int end = std::min(m_Width, ColumnFrom(right));
    uint8_t* cells = m_Marks.data() + static_cast<size_t>(row) * m_Width;
    for (int column = first; column < end; ++column) cells[column] = std::max(cells[column], mark);
  }

  /// The area inside an odd number of the paths, row by row.
  void CoverOddInside(std::span<const Contour> paths, uint8_t mark) {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (const Contour& path : paths) {
      for (const Vec2 point : path) {
        low = std::min(low, point.y);
        high = std::max(high, point.y);
      }
    }
    const int firstRow = std::max(0, RowFrom(low));
    const int endRow = std::min(m_Height, RowFrom(high));
    if (firstRow >= endRow) return;

    m_Crossings.resize(static_cast<size_t>(endRow - firstRow));
    for (std::vector<float>& crossings : m_Crossings) crossings.clear();
    for (const Contour& path : paths) {
      for (size_t i = 0; i < path.size(); ++i) {
        const Vec2 a = path[i], b = path[(i + 1) % path.size()];
        // A level edge has no single crossing with a row and would divide by zero below; its
        // neighbours already bound the rows.
        if (a.y == b.y) continue;
        // Each edge counts from its lower end up to, and without, its upper one.
        const int from = std::max(firstRow, RowFrom(std::min(a.y, b.y)));
        const int to = std::min(endRow, RowFrom(std::max(a.y, b.y)));
        for (int row = from; row < to; ++row) {
          m_Crossings[row - firstRow].push_back(a.x + (RowY(row) - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
    }
    for (int row = firstRow; row < endRow; ++row) {
      std::vector<float>& crossings = m_Crossings[row - firstRow];
      std::ranges::sort(crossings);
      // Sorted crossings pair up into the stretches inside. A square from 0 to 10 with a second
      // path from 4 to 6 in it crosses a row at 0, 4, 6 and 10, which covers 0 to 4 and 6 to 10
      // and leaves the hole open.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) CoverRow(row, crossings[i], crossings[i + 1], mark);
    }
  }

  void CoverDisc(Vec2 center, float radius, uint8_t mark) {
    const int firstRow = std::max(0, RowFrom(center.y - radius));
    const int endRow = std::min(m_Height, RowFrom(center.y + radius));
    for (int row = firstRow; row < endRow; ++row) {
      const float dy = RowY(row) - center.y;
      // Half the chord at this row: a radius of 5 and a dy of 3 give 4. The max keeps rounding at
      // the disc's edge from putting a negative number under the root.
      const float half = std::sqrt(std::max(0.f, radius * radius - dy * dy));
      CoverRow(row, center.x - half, center.x + half, mark);
    }
  }

  /// A band of `width` on both sides of the path, with round corners.
  void CoverRim(const Contour& path, float width, uint8_t mark) {
    for (size_t i = 0; i < path.size(); ++i) {
      const Vec2 a = path[i], b = path[(i + 1) % path.size()];
      CoverDisc(a, width, mark);
      const Vec2 along = b - a;
      const float length = along.Length();
      // A repeated corner has no direction to build a band from, and its disc is already drawn.
      if (length == 0) continue;
      const Vec2 normal = Vec2{-along.y, along.x} * (width / length);
      const Contour band{a + normal, b + normal, b - normal, a - normal};
      CoverOddInside(std::span(&band, 1), mark);
    }
  }

  Vec2 m_Origin;
  float m_Cell;
  int m_Width, m_Height;
  std::vector<uint8_t> m_Marks;
  // One list per row, kept between calls so that the lists can reuse their memory.
  std::vector<std::vector<float>> m_Crossings;
};

template <class T, void (*Free)(T*)>
struct RecastDeleter {
  // Frees Recast's objects however the constructor is left, by an early return or by a throw.
  void operator()(T* object) const { Free(object); }
};
template <class T, void (*Free)(T*)>
using RecastPtr = std::unique_ptr<T, RecastDeleter<T, Free>>;

float CellSizeFor(const NavigationSnapshot& snapshot) {
  const Rect& bounds = snapshot.bounds;
  // The largest of three lower limits wins. A radius of 0.5 asks for cells of about 0.167, which
  // serves bounds of 10 by 10; at 1000 by 1000 the count limit gives 1000 / 2048, about 0.488, and
  // the cells grow coarser than the radius asks for.
  const float wanted = std::max(snapshot.agentRadius / 3, 0.01f);
  const float byCount = std::sqrt(bounds.width * bounds.height / static_cast<float>(NavigationMesh::kMaxCells));
  // Recast counts cells along a side in 16 bits.
  const float bySide = std::max(bounds.width, bounds.height) / 30000;
  return std::max({wanted, byCount, bySide});
}

}  // namespace

struct NavigationMesh::Detour {
  ~Detour() {
    // The query refers to the mesh, so it goes first. Both may still be null here, which Detour's
    // free functions accept.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int vertices = 0;
  // Scratch for the queries.
  std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolygons);
  std::vector<float> corners = std::vector<float>(kMaxCorners * 3);
};

NavigationMesh::NavigationMesh(const NavigationSnapshot& snapshot) : m_Detour(std::make_unique<Detour>()) {
  const Rect& bounds = snapshot.bounds;
  // Written as a negated condition so that a NaN also fails it. Such bounds leave an empty mesh
  // and do not throw.
  if (!(bounds.width > 0 && bounds.height > 0 && IsUsableMeasure(bounds.Min()) && IsUsableMeasure(bounds.Max())))
    return;
  const float cellSize = CellSizeFor(snapshot);
  CellGround ground(bounds, cellSize);
  for (const NavigationSnapshot::Area& area : snapshot.areas) ground.Cover(area);

  rcContext context(false);
  const float low[3] = {bounds.x, 0, bounds.y};
  // Taken from the cell counts, which were rounded up, so that Recast's box matches the grid
  // exactly and can reach a little past the bounds.
  const float high[3] = {bounds.x + static_cast<float>(ground.Width()) * cellSize, 2 * kNavigationFloor,
                         bounds.y + static_cast<float>(ground.Height()) * cellSize};
  const auto fail = [](std::string_view step) { throw Error(Format("the navigation mesh could not {0}", step)); };

  const RecastPtr<rcHeightfield, rcFreeHeightField> field(rcAllocHeightfield());
  if (!field ||
      !rcCreateHeightfield(&context, *field, ground.Width(), ground.Height(), low, high, cellSize, kNavigationFloor))
    fail("hold its ground");
  bool any = false;
  for (int row = 0; row < ground.Height(); ++row) {
    for (int column = 0; column < ground.Width(); ++column) {
      // Blocked and uncovered cells both become gaps, so the erosion below keeps the agent away
      // from obstacles and from the ground's edge alike.
      if (ground.At(column, row) != kWalkable) continue;
      // The span runs from 0 to 1 in steps of kNavigationFloor, which puts its top at the height
      // that ToDetour gives to every point.
      if (!rcAddSpan(&context, *field, column, row, 0, 1, RC_WALKABLE_AREA, 1)) fail("hold its ground");
      any = true;
    }
  }
  if (!any) return;

  const RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact || !rcBuildCompactHeightfield(&context, 2, 1, *field, *compact)) fail("pack its ground");
  // The small subtraction absorbs rounding: 0.5 over a cell of 0.5 / 3 may come out just above 3
  // and would otherwise round up to 4 cells. A real remainder still rounds up, so a quotient of
  // 1.02 gives 2.
  const int radiusCells = std::max(0, CeilToInt32(snapshot.agentRadius / cellSize - 0.001f));
  if (radiusCells > 0 && !rcErodeWalkableArea(&context, radiusCells, *compact)) fail("keep the agent's radius");
  // The regions are grown from the distance field, so it has to be built first. The minimum area
  // of 0 keeps small islands, and regions under 400 cells are merged into neighbours where
  // possible.
  if (!rcBuildDistanceField(&context, *compact) || !rcBuildRegions(&context, *compact, 0, 0, 400))
    fail("find its regions");

  const RecastPtr<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&context, *compact, cellSize, 0, *contours)) fail("trace its outlines");
  const RecastPtr<rcPolyMesh, rcFreePolyMesh> polygons(rcAllocPolyMesh());
  if (!polygons || !rcBuildPolyMesh(&context, *contours, DT_VERTS_PER_POLYGON, *polygons))
    fail("cut its ground into polygons");
  // The erosion can use up all the ground, for example in corridors narrower than the agent. That
  // is an empty mesh, not an error.
  if (polygons->npolys == 0) return;
  // Detour numbers corners in 16 bits and would refuse this many; checking here puts the count in
  // the message.
  if (polygons->nverts >= 0xffff)
    throw Error(Format("the navigation mesh has too many corners ({0})", polygons->nverts));
  for (int i = 0; i < polygons->npolys; ++i) {
    // Detour's default filter passes only polygons that share a flag bit with it, so one left at 0
    // could never be found or crossed.
    polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    polygons->areas[i] = 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = polygons->verts;
  params.vertCount = polygons->nverts;
  params.polys = polygons->polys;
  params.polyAreas = polygons->areas;
  params.polyFlags = polygons->flags;
  params.polyCount = polygons->npolys;
  params.nvp = polygons->nvp;
  // The ground is flat: the polygons need no detail of height.
  params.walkableHeight = 2 * kNavigationFloor;
  params.walkableRadius = snapshot.agentRadius;
  params.walkableClimb = kNavigationFloor;
  std::copy_n(polygons->bmin, 3, params.bmin);
  std::copy_n(polygons->bmax, 3, params.bmax);
  params.cs = polygons->cs;
  params.ch = polygons->ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) fail("be laid out");

  Detour& detour = *m_Detour;
  detour.mesh = dtAllocNavMesh();
  // With this flag the mesh owns the data only once init has succeeded; until then it has to be
  // freed by hand.
  if (!detour.mesh || dtStatusFailed(detour.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    fail("be laid out");
  }
  detour.query = dtAllocNavMeshQuery();
  if (!detour.query || dtStatusFailed(detour.query->init(detour.mesh, kSearchNodes))) fail("be searched");
  detour.vertices = polygons->nverts;
}

NavigationMesh::~NavigationMesh() = default;

int NavigationMesh::VertexCount() const { return m_Detour->vertices; }

std::optional<Vec2> NavigationMesh::Nearest(Vec2 point, float reach) const {
  const Detour& detour = *m_Detour;
  if (!detour.query) return std::nullopt;
  float center[3], extents[3] = {reach, kNavigationFloor, reach}, nearest[3];
  ToDetour(point, center);
  dtPolyRef polygon = 0;
  // A search that finds no polygon in the box still counts as a success, so the polygon has to be
  // checked too.
  if (dtStatusFailed(detour.query->findNearestPoly(center, extents, &detour.filter, &polygon, nearest)) || !polygon)
    return std::nullopt;
  return FromDetour(nearest);
}

PathStatus NavigationMesh::FindPath(Vec2 from, Vec2 to, float reach, std::vector<Vec2>& corners) const {
  // Cleared before any return, so that an Invalid result never leaves the corners of an earlier
  // path.
  corners.clear();
  Detour& detour = *m_Detour;
  if (!detour.query) return PathStatus::Invalid;
  float start[3], end[3], extents[3] = {reach, kNavigationFloor, reach};
  ToDetour(from, start);
  ToDetour(to, end);
  dtPolyRef startPolygon = 0, endPolygon = 0;
  // Each point is input and output at once: it moves onto the mesh. A search that finds nothing
  // leaves its polygon at 0, which the check below catches.
  detour.query->findNearestPoly(start, extents, &detour.filter, &startPolygon, start);
  detour.query->findNearestPoly(end, extents, &detour.filter, &endPolygon, end);
  if (!startPolygon || !endPolygon) return PathStatus::Invalid;

  int count = 0;
  const dtStatus found = detour.query->findPath(startPolygon, endPolygon, start, end, &detour.filter,
                                                detour.path.data(), &count, kMaxPathPolygons);
  if (dtStatusFailed(found) || count == 0) return PathStatus::Invalid;
  const bool partial = detour.path[count - 1] != endPolygon;
  // The straight path has to end inside its last polygon, so the end moves to the point of that
  // polygon nearest to it.
  if (partial) detour.query->closestPointOnPoly(detour.path[count - 1], end, end, nullptr);

  int cornerCount = 0;
  if (dtStatusFailed(detour.query->findStraightPath(start, end, detour.path.data(), count, detour.corners.data(),
                                                    nullptr, nullptr, &cornerCount, kMaxCorners)))
    return PathStatus::Invalid;
  corners.reserve(cornerCount);
  // Detour packs each corner as three floats, so corner 2 starts at index 6.
  for (int i = 0; i < cornerCount; ++i) corners.push_back(FromDetour(&detour.corners[3 * i]));
  return partial ? PathStatus::Partial : PathStatus::Complete;
}

}  // namespace display
