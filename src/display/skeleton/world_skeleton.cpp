/*
 * Hands the solved skeleton to the renderer on the same object. OnSolved records a material slot
 * for each piece and passes on the list of distinct materials when it differs from the last. Draw
 * pairs slots with pieces by position, so both must keep the same order.
 */
#include "display/skeleton/world_skeleton.h"

#include "display/animation/animator.h"

namespace display {

DESCRIBE(SkeletonRenderer, "Engine").With(OnePerObject());
DESCRIBE(WorldSkeleton, "Engine").With(OnePerObject()).With(Requires<SkeletonRenderer>());

void SkeletonRenderer::Draw(DrawList& list, const View&) {
  if (!m_Skeleton) return;
  for (size_t i = 0; const Skeleton::Piece& piece : m_Skeleton->Pieces()) {
    list.Add(piece.mesh, ToWorld(), PaintOf(At(m_PieceSlots, i++), piece.texture.Get()));
  }
}

void WorldSkeleton::Describe(DescriptionOf<Self> type) { DescribePlayer<Self>(type); }

void WorldSkeleton::OnSolved() {
  const Ptr<SkeletonRenderer> renderer = Owner() ? GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->m_Skeleton = GetSkeleton();
  renderer->m_PieceSlots.clear();
  if (!GetSkeleton()) return;

  // The list is rewritten in place, so that a steady frame allocates nothing.
  size_t count = 0;
  bool changed = false;
  for (const Skeleton::Piece& piece : GetSkeleton()->Pieces()) {
    const Ref<Material> material = Overridden(piece.material);
    // Entries from `count` on are left from the previous pose and must not be matched.
    const auto used = std::span(m_Materials).first(count);
    // A material that is not found gives slot == count, the next free place: pieces with materials
    // A, B, A get slots 0, 1, 0.
    const size_t slot = std::ranges::find(used, material.Get(), &Ref<Material>::Get) - used.begin();
    renderer->m_PieceSlots.push_back(static_cast<int>(slot));
    if (slot < count) continue;
    if (count++ == m_Materials.size()) m_Materials.emplace_back();
    changed |= !Same(std::exchange(m_Materials[slot], material), material);
  }
  // A list that only got shorter, from A, B, C to A, B, sets no `changed`; the sizes tell.
  if (!changed && count == m_Materials.size()) return;
  m_Materials.resize(count);
  renderer->SetSharedMaterials(m_Materials);
}

Ref<Material> WorldSkeleton::Overridden(const Ref<Material>& material) const {
  const Ref<Material>* replacement = materialOverrides.Find(material);
  return replacement ? *replacement : material;
}

}  // namespace display
