#include "base/text/format.h"
#include "support/fuzz.h"

// Patterns come from the tables and the translations.
FUZZ(std::string_view pattern) { base::Format(pattern, -1234567, 0.000125, 1e300, 2.5f, "岛", INT64_MIN); }
