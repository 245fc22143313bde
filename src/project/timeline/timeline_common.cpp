/*
 * Adds weighted values up per id and reads a finished sum back as the type that is asked for.
 */
#include "project/timeline/timeline_common.h"

#include "base/math/numbers.h"

namespace project {

bool TimelineBlendMap::Add(int64_t id, const Any& value, float weight) {
  if (value.Is<std::string>()) return false;
  Entry& entry = m_Entries[id];
  if (const bool* flag = value.TryGet<bool>()) {
    entry.sum += weight * (*flag ? 1.0 : 0.0);
  } else if (const int64_t* number = value.TryGet<int64_t>()) {
    // Only a first value at weight 1 is kept as it is, and a second one clears it. Through the
    // double alone, 2^53 + 1 would come back as 2^53.
    entry.exact = entry.count == 0 && weight == 1 ? std::optional(*number) : std::nullopt;
    entry.sum += static_cast<double>(*number) * weight;
  } else if (const double* real = value.TryGet<double>()) {
    entry.sum += *real * weight;
  } else {
    return true;  // nothing to add; the id keeps its entry
  }
  if (!value.Is<int64_t>()) entry.exact.reset();
  ++entry.count;
  return true;
}

Any TimelineBlendMap::Entry::As(const std::type_info& type) const {
  if (type == typeid(bool)) return sum >= 0.5;
  if (type == typeid(int64_t)) return exact ? *exact : RoundToInt64(sum);
  if (type == typeid(double)) return sum;
  return {};
}

}  // namespace project
