/*
 * Measures how path finding scales with the size of a mesh, and how much a mesh build slows the
 * frames that run beside it. Each field lays out ground and blocks, builds its mesh over several
 * frames, and then puts its agent on it; only after that can a path be planned.
 */
#include "display/common.h"
#include "display/navigation/navigation_agent.h"
#include "display/navigation/navigation_modifier.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "support/engine/engine_test.h"
#include "support/figure.h"

namespace display {
namespace {

constexpr float kBlockSpacing = 3;

/// A square of ground with `side` × `side` blocks on it, each a hole in the mesh, on its own root at `origin`.
struct BlockField {
  BlockField(int side, Vec3 origin) {
    const auto root = SceneObject::Create("Field");
    root->GetTransform()->SetPosition(origin);
    surface = SceneObject::Create("Surface", root)->AddComponent<NavigationSurface>();
    // The ground and the blocks are created below the surface's object for this reason; another
    // field in the same scene stays out of this mesh.
    surface->collectObjects = CollectObjects::Children;
    const float extent = static_cast<float>(side) * kBlockSpacing;
    const auto ground = SceneObject::Create("Ground", surface->Owner())->AddComponent<BoxCollider>();
    ground->GetTransform()->SetLocalPosition(ToVec3(Vec2::One() * (extent / 2)));
    // The ground reaches one unit beyond the blocks' area on each side: for 21 blocks the extent
    // is 63 and the ground runs from -1 to 64. Both ends of the path, at 0 and 63, thus lie inside
    // its edge.
    ground->SetSize(Vec2::One() * (extent + 2));
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        const auto block = SceneObject::Create("Block", surface->Owner());
        block->GetTransform()->SetLocalPosition(
            ToVec3(Vec2{static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f} * kBlockSpacing));
        block->AddComponent<BoxCollider>()->SetSize({1.2f, 0.8f});
        const auto modifier = block->AddComponent<NavigationModifier>();
        modifier->overrideArea = true;
        modifier->area = 1;
      }
    }
    agent = SceneObject::Create("Walker", root)->AddComponent<NavigationAgent>();
    // From the middle of one side to the middle of the other, between two rows of blocks.
    const float middle = static_cast<float>(side / 2) * kBlockSpacing;
    // The halving is of whole numbers, which for an odd side puts the line on a border between
    // rows: 21 / 2 is 10, so the line is at 30, between the blocks centred at 28.5 and 31.5.
    from = origin + Vec3{0, middle, 0};
    to = origin + Vec3{extent, middle, 0};
  }

  // The build goes on while frames are stepped, and the agent can be placed only once there is a
  // mesh.
  void Build() const {
    const Ref<Operation> build = surface->BuildAsync();
    if (!StepUntil([&] { return build->IsDone(); }, 600) || build->Failed())
      throw Error("the bench's mesh was not built");
    if (!agent->Warp(from)) throw Error("the bench's walker is off the mesh");
  }

  int Vertices() const { return surface->Mesh()->VertexCount(); }

  void Plan() {
    // A partial path would be less work and spoil the ratio, so it ends the bench.
    if (!agent->CalculatePath(to, path) || path.Status() != PathStatus::Complete) throw Error("no way across");
    bench::Keep(path);
  }

  Ptr<NavigationSurface> surface;
  Ptr<NavigationAgent> agent;
  Vec3 from, to;
  NavigationPath path;
};

// Blocks enough for about 10,000 and 1,000 vertices of mesh.
constexpr int kLargeSide = 21;
constexpr int kSmallSide = 7;

FIGURE("navigation.path", 13) {
  // The large field ends at 64, so an origin at 1000 keeps the two well apart. It has 441 blocks
  // to the small one's 49, nine times as many.
  BlockField large(kLargeSide, {}), small(kSmallSide, {1000, 0, 0});
  large.Build();
  small.Build();
  std::fprintf(stderr, "navigation.path: %d vertices over %d\n", large.Vertices(), small.Vertices());
  return Ratio([&] { large.Plan(); }, [&] { small.Plan(); });
}

FIGURE("navigation.build", 1.5) {
  BlockField field(kLargeSide, {});
  field.Build();
  constexpr int kIdleFrames = 2000;
  return RatioOfTimes(
      [&] {
        // Every frame while the build runs, the one that hands it back included.
        const Ref<Operation> build = field.surface->BuildAsync();
        int frames = 0;
        const double seconds = RunningSeconds([&] {
          for (; !build->IsDone(); ++frames) StepFrames();
        });
        // The number of frames a build takes is not fixed, so both sides give the mean time of one
        // frame.
        return seconds / frames;
      },
      [] { return RunningSeconds([] { StepFrames(kIdleFrames); }) / kIdleFrames; });
}

}  // namespace
}  // namespace display
