#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// The bounds that a schema's `range=` gives, "LOW..HIGH", either of which may be left out; both are included but a
/// low one written ">LOW".
struct Range {
  std::optional<double> low, high;
  bool isAbove = false;

  static Range Of(std::string_view text);
  bool Holds(double number) const;
  /// As "at least 1", for the author.
  std::string Said() const;
};

/// Throws ContentError, with the file and line of the row at fault, for a number that reads well but that the game
/// cannot mean where it stands: one outside the bounds that its column's `range=` in the schema gives (a round of 0
/// seconds, a speed of 0, a chance in ten thousand above ten thousand), with the column's comment as the reason; a
/// time in milliseconds below a second, which was meant in seconds; weights that are all 0, so that nothing is
/// drawn; values that the rules rank and that stand in the wrong order (the stars of a round, a fish's biggest weight
/// and its usual ones, a start above its most); a buff that takes more than all of what it lowers; a sprite that is
/// down from the start, or a player that cannot move; and an entry of a package that no container keeps.
void CheckNumberMeanings(const ContentRows& rows);

}  // namespace pack
