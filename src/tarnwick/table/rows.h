// What code sees of a table: views of rows, arrays and maps. The data behind them never changes and is never freed,
// so they may be copied, kept and read on any thread.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// An array column whatever its element type. Absent when `data` is null; an empty array has data.
struct RawArray {
  const void* data = nullptr;
  size_t size = 0;
};

/// An array column. One that the table leaves out is absent: it tests false, and otherwise reads as empty.
template <class T>
class TableArray {
 public:
  using value_type = T;
  using iterator = const T*;
  using const_iterator = const T*;

  constexpr TableArray() = default;
  /// A view of elements that outlive it.
  constexpr TableArray(const T* data, size_t size) : m_Raw{data, size} {}

  /// Whether the array is there at all, be it empty.
  explicit operator bool() const { return m_Raw.data != nullptr; }
  bool empty() const { return m_Raw.size == 0; }
  size_t size() const { return m_Raw.size; }
  int Count() const { return static_cast<int>(m_Raw.size); }
  const T* data() const { return static_cast<const T*>(m_Raw.data); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }

  /// Throws KeyError for a bad index.
  const T& operator[](int64_t index) const {
    if (static_cast<uint64_t>(index) >= size()) ThrowBadIndex(index, size());
    return data()[index];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[Count() - 1]; }

  /// The first position of `value`, or -1.
  int IndexOf(const T& value) const {
    for (size_t i = 0; i < size(); ++i) {
      if (data()[i] == value) return static_cast<int>(i);
    }
    return -1;
  }
  bool Contains(const T& value) const { return IndexOf(value) >= 0; }
  std::vector<T> ToVector() const { return {begin(), end()}; }

 private:
  RawArray m_Raw;
};

/// A map column, in the order of its text. These are small, and searched from the start. Absent as an array can be.
template <class Key, class Value>
class TableMap {
 public:
  struct Entry {
    Key first;
    Value second;
  };
  using KeyView = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

  constexpr TableMap() = default;
  constexpr TableMap(const Entry* entries, size_t size) : m_Entries(entries, size) {}

  explicit operator bool() const { return static_cast<bool>(m_Entries); }
  bool empty() const { return m_Entries.empty(); }
  size_t size() const { return m_Entries.size(); }
  int Count() const { return m_Entries.Count(); }
  const Entry* begin() const { return m_Entries.begin(); }
  const Entry* end() const { return m_Entries.end(); }

  /// Null when the key is missing.
  const Value* Find(KeyView key) const {
    for (const Entry& entry : m_Entries) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  bool Contains(KeyView key) const { return Find(key) != nullptr; }
  Value GetOr(KeyView key, Value fallback = {}) const {
    const Value* value = Find(key);
    return value ? *value : fallback;
  }
  /// Throws KeyError when the key is missing.
  const Value& operator[](KeyView key) const {
    const Value* value = Find(key);
    if (!value) ThrowMissingKey();
    return *value;
  }

 private:
  TableArray<Entry> m_Entries;
};

/// A row, or none: the tid is unknown or the table has not arrived yet. Using none throws AbsentError.
template <class Row>
class RowPtr {
 public:
  RowPtr(const Row* row = nullptr) : m_Row(row) {}

  explicit operator bool() const { return m_Row != nullptr; }
  const Row* Get() const { return m_Row; }
  const Row& operator*() const {
    if (!m_Row) ThrowAbsent(typeid(Row));
    return *m_Row;
  }
  const Row* operator->() const { return &**this; }
  bool operator==(const RowPtr&) const = default;

 private:
  const Row* m_Row;
};

/// All rows of a table, in the order of its file. Absent until the table has arrived.
template <class Row>
class RowList {
 public:
  class Iterator {
   public:
    using value_type = Row;
    using difference_type = ptrdiff_t;
    using reference = const Row&;
    using pointer = const Row*;
    using iterator_category = std::forward_iterator_tag;

    explicit Iterator(const void* const* position = nullptr) : m_Position(position) {}
    const Row& operator*() const { return *static_cast<const Row*>(*m_Position); }
    const Row* operator->() const { return &**this; }
    Iterator& operator++() { return ++m_Position, *this; }
    Iterator operator++(int) { return Iterator(m_Position++); }
    bool operator==(const Iterator&) const = default;

   private:
    const void* const* m_Position;
  };
  using value_type = Row;
  using const_iterator = Iterator;

  explicit RowList(TableArray<const void*> rows = {}) : m_Rows(rows) {}

  /// Whether the table has arrived.
  explicit operator bool() const { return static_cast<bool>(m_Rows); }
  bool empty() const { return m_Rows.empty(); }
  size_t size() const { return m_Rows.size(); }
  int Count() const { return m_Rows.Count(); }
  Iterator begin() const { return Iterator(m_Rows.begin()); }
  Iterator end() const { return Iterator(m_Rows.end()); }
  /// By position, not by tid. Throws KeyError for a bad index.
  const Row& operator[](int64_t index) const { return *static_cast<const Row*>(m_Rows[index]); }
  const Row& front() const { return (*this)[0]; }

 private:
  TableArray<const void*> m_Rows;
};

}  // namespace tarnwick
