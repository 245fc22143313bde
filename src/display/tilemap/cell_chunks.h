#pragma once

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

#include "display/common.h"

namespace display {

/// Values by cell, kept in square chunks of neighbouring cells, so that the cells of one view lie together in memory
/// whatever the size of the map: a map of a million cells is read as quickly as one of a thousand. Copies are deep.
template <class T>
class CellChunks {
 public:
  /// A chunk is 2^kShift cells along x and along y; each height has chunks of its own.
  static constexpr int32_t kShift = 4;
  static constexpr int32_t kSide = 1 << kShift;

  CellChunks() = default;
  CellChunks(const CellChunks& other) { *this = other; }
  CellChunks(CellChunks&&) noexcept = default;
  CellChunks& operator=(const CellChunks& other) {
    if (this == &other) return *this;
    m_Chunks.clear();
    for (const auto& [key, chunk] : other.m_Chunks) m_Chunks.emplace(key, std::make_unique<Chunk>(*chunk));
    m_Count = other.m_Count;
    m_Last = {};
    return *this;
  }
  CellChunks& operator=(CellChunks&& other) noexcept {
    m_Chunks = std::move(other.m_Chunks);
    m_Count = std::exchange(other.m_Count, 0);
    m_Last = {};
    other.m_Last = {};
    return *this;
  }

  size_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  bool contains(Vec3i cell) const { return Find(cell) != nullptr; }

  /// Null when the cell holds nothing.
  T* Find(Vec3i cell) { return std::as_const(*this).FindIn(cell); }
  const T* Find(Vec3i cell) const { return FindIn(cell); }

  /// The cell's value, made if it holds none.
  T& operator[](Vec3i cell) {
    const Vec3i key = KeyOf(cell);
    Chunk* chunk = ChunkOf(key);
    if (!chunk) {
      chunk = m_Chunks.emplace(key, std::make_unique<Chunk>()).first->second.get();
      m_Last = {key, chunk};
    }
    std::optional<T>& slot = chunk->slots[SlotOf(cell)];
    if (!slot) {
      slot.emplace();
      ++chunk->count;
      ++m_Count;
    }
    return *slot;
  }

  void Erase(Vec3i cell) {
    const Vec3i key = KeyOf(cell);
    Chunk* chunk = ChunkOf(key);
    if (!chunk) return;
    std::optional<T>& slot = chunk->slots[SlotOf(cell)];
    if (!slot) return;
    slot.reset();
    --m_Count;
    if (--chunk->count == 0) {
      m_Chunks.erase(key);
      m_Last = {};
    }
  }

  void clear() {
    m_Chunks.clear();
    m_Count = 0;
    m_Last = {};
  }

  /// Visits every cell that holds a value, in no order. `visit` must not add or erase cells.
  template <class Visit>
  void ForEach(Visit&& visit) {
    Each([&](Vec3i cell, T& value) { visit(cell, value); });
  }
  template <class Visit>
  void ForEach(Visit&& visit) const {
    Each([&](Vec3i cell, const T& value) { visit(cell, value); });
  }

 private:
  struct Chunk {
    std::array<std::optional<T>, kSide * kSide> slots;
    int32_t count = 0;
  };

  // Shifts round toward negative infinity, so that cells below zero fall in chunks of their own.
  static Vec3i KeyOf(Vec3i cell) { return {cell.x >> kShift, cell.y >> kShift, cell.z}; }
  static int32_t SlotOf(Vec3i cell) { return (cell.y & (kSide - 1)) * kSide + (cell.x & (kSide - 1)); }

  T* FindIn(Vec3i cell) const {
    Chunk* chunk = ChunkOf(KeyOf(cell));
    if (!chunk) return nullptr;
    std::optional<T>& slot = chunk->slots[SlotOf(cell)];
    return slot ? &*slot : nullptr;
  }

  template <class Visit>
  void Each(Visit&& visit) const {
    for (const auto& [key, chunk] : m_Chunks) {
      for (int32_t slot = 0; slot < kSide * kSide; ++slot) {
        if (std::optional<T>& value = chunk->slots[slot])
          visit(Vec3i{(key.x << kShift) + slot % kSide, (key.y << kShift) + slot / kSide, key.z}, *value);
      }
    }
  }

  // Neighbouring cells are mostly asked for in turn, so the last chunk found is tried first.
  Chunk* ChunkOf(Vec3i key) const {
    if (m_Last.chunk && m_Last.key == key) return m_Last.chunk;
    const auto found = m_Chunks.find(key);
    if (found == m_Chunks.end()) return nullptr;
    m_Last = {key, found->second.get()};
    return m_Last.chunk;
  }

  struct Last {
    Vec3i key;
    Chunk* chunk = nullptr;
  };

  std::unordered_map<Vec3i, std::unique_ptr<Chunk>> m_Chunks;
  size_t m_Count = 0;
  mutable Last m_Last;
};

}  // namespace display
