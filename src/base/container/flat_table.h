// An open table of slots in one block: a power of two of them, at most half full, each entry in the first slot from
// where its hash falls that is free or its own. It is sized once for what it is to hold, removes nothing, and is let
// go whole; an owner that outgrows it makes a larger one and fills it again.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

/// How a table takes the hashes that it is given: as they are, where their low bits already differ (as a string's do),
/// or spread first, where hashes that follow each other (as ids' do) would otherwise fill one run of it.
enum class FlatHashes : uint8_t { AsGiven, Spread };

/// A `Slot` is free while its `Free()` says so, and is made free. The key stays the owner's: it gives Find the key's
/// hash and a test of whether a slot in use holds the key, so that a slot may hold its key or only where to find it.
template <class Slot, FlatHashes kHashes = FlatHashes::Spread>
class FlatTable {
 public:
  /// Room for nothing; Find needs room.
  FlatTable() = default;
  /// Room for `entries`, with the slots at most half full.
  explicit FlatTable(size_t entries)
      : m_Slots(std::bit_ceil(std::max<size_t>(2 * entries, kFewestSlots))), m_Mask(m_Slots.size() - 1) {}

  /// How many entries it has room for.
  size_t Room() const { return m_Slots.size() / 2; }

  /// The slot in use that `holds`, or the free one where it would go.
  template <class Holds>
  Slot& Find(size_t hash, Holds holds) {
    return m_Slots[IndexOf(hash, holds)];
  }
  template <class Holds>
  const Slot& Find(size_t hash, Holds holds) const {
    return m_Slots[IndexOf(hash, holds)];
  }

 private:
  static constexpr size_t kFewestSlots = 16;

  template <class Holds>
  size_t IndexOf(size_t hash, Holds& holds) const {
    size_t index = (kHashes == FlatHashes::Spread ? hash * 0x9E3779B97F4A7C15u >> 32 : hash) & m_Mask;
    while (!m_Slots[index].Free() && !holds(m_Slots[index])) index = (index + 1) & m_Mask;
    return index;
  }

  std::vector<Slot> m_Slots;
  size_t m_Mask = 0;
};

}  // namespace base
