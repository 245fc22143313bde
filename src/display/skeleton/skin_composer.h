#pragma once

#include "display/common.h"
#include "display/skeleton/skeleton_player.h"

namespace display {

/// A figure's own skin, put together from pieces of its data's skins: a piece for each of the caller's slots (a head, a
/// body, a suit, a tool). Changing a slot takes the old piece out and merges the new one in; applying puts the figure
/// into its setup pose in that skin and shows it at once. Main thread.
class SkinComposer {
 public:
  enum class Change {
    Same,     ///< the slot held that piece already
    Changed,  ///< the slot holds another piece now, or none
    Missing,  ///< the data has no skin of that name: the slot is emptied
  };

  SkinComposer(std::string name, int slotCount) : m_Name(std::move(name)), m_Pieces(slotCount) {}

  /// None until Create.
  const Ref<SkeletonSkin>& Skin() const { return m_Skin; }
  /// What the slot holds; none for an empty slot.
  Ptr<SkeletonSkin> Piece(int slot) const { return At(m_Pieces, slot); }
  /// The piece's name, or empty.
  std::string PieceName(int slot) const;

  /// Once, when there is no skin yet: the skin is made from the named pieces, which fill their slots, when the data has
  /// all of them; otherwise from the skin the figure wears, else its initial skin, else "default". Then it is applied.
  void Create(SkeletonPlayer& figure, std::span<const std::pair<int, std::string>> pieces);
  /// Puts the named piece into the slot (an empty name takes the piece out) and applies the skin if that changed it.
  /// `dirty` applies it in any case.
  Change SetPiece(SkeletonPlayer& figure, int slot, std::string_view name, bool dirty = false);
  /// Has the figure wear the skin, in its setup pose, and shows that now.
  void Apply(SkeletonPlayer& figure);

  // For a caller that keeps its own pieces.

  /// The skin, made empty when there is none.
  const Ref<SkeletonSkin>& RequireSkin();
  /// Takes out whatever the piece has, by slot and name, wherever that came from. None is ignored.
  void TakeOut(Ptr<const SkeletonSkin> piece);
  /// Merges the piece in. None is ignored.
  void MergeIn(Ptr<const SkeletonSkin> piece);

 private:
  /// Takes the slot's piece out of the skin; says whether there was one.
  bool TakeOut(int slot);

  std::string m_Name;
  Ref<SkeletonSkin> m_Skin;
  std::vector<Ref<SkeletonSkin>> m_Pieces;
};

}  // namespace display
