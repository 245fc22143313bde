/*
 * Builds a skin of the figure's own and changes it in place. SetPiece looks the piece up in the
 * figure's data, takes the old one out, merges the new one in and ends in Apply, which does
 * nothing without a skeleton or a skin. TakeOut and MergeIn with a piece leave both m_Pieces and
 * the figure alone, so their caller has to call Apply.
 */
#include "display/skeleton/skin_composer.h"

namespace display {

std::string SkinComposer::PieceName(int slot) const {
  const Ptr<SkeletonSkin> piece = Piece(slot);
  return piece ? piece->Name() : std::string();
}

void SkinComposer::Create(SkeletonPlayer& figure, std::span<const std::pair<int, std::string>> pieces) {
  // An empty skin made earlier by RequireSkin counts too, and leaves Create nothing to do.
  if (m_Skin) return;
  const Ptr<SkeletonData> data = figure.Data();
  std::vector<Ref<SkeletonSkin>> found;
  for (const auto& [slot, name] : pieces)
    if (Ref<SkeletonSkin> skin = data && !name.empty() ? data->FindSkin(name) : nullptr) found.push_back(skin);
  m_Skin = Make<SkeletonSkin>(m_Name);
  // A name that was not found leaves `found` shorter, so equal sizes also mean that index i is the
  // same piece in both lists.
  if (!pieces.empty() && found.size() == pieces.size()) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      m_Skin->Merge(*found[i]);
      At(m_Pieces, pieces[i].first) = found[i];
    }
  } else if (data) {
    const Ptr<Skeleton> skeleton = figure.GetSkeleton();
    const Ptr<SkeletonSkin> worn = skeleton ? skeleton->Skin() : nullptr;
    std::string name = worn && !worn->Name().empty() ? worn->Name() : figure.InitialSkin();
    if (name.empty()) name = "default";
    if (const Ref<SkeletonSkin> start = data->FindSkin(name)) m_Skin->Merge(*start);
  }
  Apply(figure);
}

SkinComposer::Change SkinComposer::SetPiece(SkeletonPlayer& figure, int slot, std::string_view name, bool dirty) {
  const Ptr<SkeletonSkin> held = Piece(slot);
  if ((held ? std::string_view(held->Name()) : std::string_view()) == name) {
    if (dirty) Apply(figure);
    return Change::Same;
  }
  const Ptr<SkeletonData> data = figure.Data();
  const Ref<SkeletonSkin> found = data && !name.empty() ? data->FindSkin(name) : nullptr;
  if (!found) {
    // TakeOut stands first because `||` would skip it when `dirty` is already true.
    dirty = TakeOut(slot) || dirty;
    if (dirty) Apply(figure);
    return name.empty() ? Change::Changed : Change::Missing;
  }
  // The old piece goes first: after the merge, subtracting it would also remove new entries under
  // the same slots and names.
  TakeOut(slot);
  RequireSkin()->Merge(*found);
  At(m_Pieces, slot) = found;
  Apply(figure);
  return Change::Changed;
}

bool SkinComposer::TakeOut(int slot) {
  Ref<SkeletonSkin>& piece = At(m_Pieces, slot);
  if (!piece) return false;
  if (m_Skin) m_Skin->Subtract(*piece);
  piece = nullptr;
  return true;
}

const Ref<SkeletonSkin>& SkinComposer::RequireSkin() {
  if (!m_Skin) m_Skin = Make<SkeletonSkin>(m_Name);
  return m_Skin;
}

void SkinComposer::TakeOut(Ptr<const SkeletonSkin> piece) {
  if (piece && m_Skin) m_Skin->Subtract(*piece);
}

void SkinComposer::MergeIn(Ptr<const SkeletonSkin> piece) {
  if (piece) RequireSkin()->Merge(*piece);
}

void SkinComposer::Apply(SkeletonPlayer& figure) {
  const Ptr<Skeleton> skeleton = figure.GetSkeleton();
  if (!skeleton || !m_Skin) return;
  if (!Same(skeleton->Skin(), m_Skin)) skeleton->SetSkin(m_Skin);
  skeleton->ResetToSetupPose();
  figure.Refresh();
}

}  // namespace display
