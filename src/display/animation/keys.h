// Values over time, as clips and skeletons write them: a list of [time, value] or [time, value, ease].
#pragma once

#include "display/common.h"
#include "engine/assets/asset_kinds.h"

namespace display {

/// How a value moves from a key to the next.
enum class KeyEase { Linear, Step, Smooth, In, Out };

struct KeyTime {
  float seconds = 0;
  KeyEase ease = KeyEase::Linear;
};

/// A moment between two keys.
struct KeySpan {
  size_t from = 0;
  size_t to = 0;
  /// From 0 to 1, eased.
  float progress = 0;

  /// Before the first key and after the last, that key holds. `times` is in order and not empty.
  static KeySpan At(std::span<const KeyTime> times, float seconds);
};

template <class T>
class Keys {
 public:
  /// In order of time.
  void Add(KeyTime time, T value) {
    m_Times.push_back(time);
    m_Values.push_back(std::move(value));
  }

  bool IsEmpty() const { return m_Times.empty(); }
  float End() const { return IsEmpty() ? 0 : m_Times.back().seconds; }

  // These need at least one key.

  const T& Held(float seconds) const { return m_Values[KeySpan::At(m_Times, seconds).from]; }
  T Blended(float seconds) const {
    const auto [from, to, progress] = KeySpan::At(m_Times, seconds);
    return m_Values[from] + (m_Values[to] - m_Values[from]) * progress;
  }

 private:
  std::vector<KeyTime> m_Times;
  std::vector<T> m_Values;
};

/// Hands each written key to `add`. Throws ContentError for keys that are malformed or out of order.
void ReadKeys(const Json& written, const std::function<void(KeyTime time, const Json& value)>& add);

template <class T>
void ReadKeys(const AssetFile& file, const Json& written, Keys<T>& keys) {
  ReadKeys(written, [&](KeyTime time, const Json& value) {
    T read{};
    file.ReadInto(value, read);
    keys.Add(time, std::move(read));
  });
}

}  // namespace display
