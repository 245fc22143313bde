/*
 * Finds where a moment falls among timed keys, and reads such keys from JSON. KeySpan::At searches
 * by halving, so it relies on the order of time that ReadKeys enforces.
 */
#include "display/animation/keys.h"

#include "display/animation/reading.h"

namespace display {

DESCRIBE_ENUM(KeyEase, "Engine", Linear, Step, Smooth, In, Out);

namespace {

float Eased(KeyEase ease, float t) {
  switch (ease) {
    case KeyEase::Step:
      return 0;
    case KeyEase::Smooth:
      return t * t * (3 - 2 * t);
    case KeyEase::In:
      return t * t;
    case KeyEase::Out:
      return t * (2 - t);
    default:
      return t;
  }
}

}  // namespace

KeySpan KeySpan::At(std::span<const KeyTime> times, float seconds) {
  const size_t next = std::ranges::upper_bound(times, seconds, {}, &KeyTime::seconds) - times.begin();
  // The default span names key 0 twice, so the first key holds until its time.
  if (next == 0) return {};
  if (next == times.size()) return {next - 1, next - 1};
  const KeyTime& from = times[next - 1];
  // Between linear keys at 1 s and 3 s, 1.5 s gives a progress of 0.25; Smooth makes that 0.15625.
  return {next - 1, next, Eased(from.ease, InverseLerp(from.seconds, times[next].seconds, seconds))};
}

void ReadKeys(const Json& written, const std::function<void(KeyTime, const Json&)>& add) {
  float latest = 0;
  ReadItems(written, [&](const Json& key) {
    if (!key.IsArray() || key.Items().size() < 2 || key.Items().size() > 3) key.Reject("[time, value, ease]");
    const Json::Array& parts = key.Items();
    KeyTime time{static_cast<float>(parts[0].Number())};
    RequireAmount("time", time.seconds);
    // Equal times pass, and At then starts from the later key.
    if (time.seconds < std::exchange(latest, time.seconds)) throw ContentError("the keys must be in order of time");
    if (parts.size() == 3) AssetFile().ReadInto(parts[2], time.ease);
    add(time, parts[1]);
  });
}

}  // namespace display
