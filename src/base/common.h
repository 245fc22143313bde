// What every file of the project starts from. Precompiled: add to it only what most of them use.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/container/ordered_map.h"
#include "base/math/curve.h"
#include "base/math/numbers.h"
#include "base/math/rect.h"
#include "base/math/rgba.h"
#include "base/math/vec.h"
#include "base/object/any.h"
#include "base/object/error.h"
#include "base/object/event.h"
#include "base/object/ref.h"
#include "base/object/scope_exit.h"
#include "base/reflect/describe.h"
#include "base/system/log.h"
#include "base/text/format.h"

namespace base {

/// The id of a table row.
using Tid = int64_t;
/// The id of a live object.
using Uid = int64_t;

}  // namespace base
