// Vectors at the full width of their messages, as the elements of collections. Alone they travel as scalars.
#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

struct DSVectorData {
  Ref<Double> X, Y;
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSVector, vector);

struct DSVectorIntData {
  Ref<Int64> X, Y;
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSVectorInt, vector_int);

/// Nothing clamps it.
struct DSVectorNonNegIntData {
  Ref<Int64> X, Y;
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSVectorNonNegInt, vector_non_neg_int);

struct DSVector3Data {
  Ref<Double> X, Y, Z;
  RECORD_FIELDS(X, Y, Z)
};
STATE_RECORD(DSVector3, vector3);

struct DSVector3IntData {
  Ref<Int64> X, Y, Z;
  RECORD_FIELDS(X, Y, Z)
};
STATE_RECORD(DSVector3Int, vector3_int);

/// Red, green, blue and alpha.
struct DSColorData {
  Ref<Double> X, Y, Z, W;
  RECORD_FIELDS(X, Y, Z, W)
};
STATE_RECORD(DSColor, color);

}  // namespace rules
