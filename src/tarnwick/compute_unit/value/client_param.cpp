/*
 * Declares, at load, the units that take a client's parameter into a flow, one for each kind of
 * value that may be sent. Each is a CUClientParam of the expected type: it decodes the request,
 * refuses with its own error if the type differs, and otherwise leaves the plain value in memory.
 * All of them write to the same role, so the steps that follow read CLIENT_PARAM whatever the type
 * was.
 */
#include "tarnwick/compute_unit/value/client_param.h"

#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Each member's name spells its code; its output is CLIENT_PARAM.
template <class T>
void DeclareParam(std::string name, Role notAT) {
  // Nothing ties the error to T at compile time, so a new row must pair the two by hand.
  DeclareClientParam<T>(ComputeUnitCode::Numbers(), std::move(name), role::CLIENT_PARAM, notAT);
}

}  // namespace

ON_LOAD(ClientParamUnits) {
  DeclareParam<Int64>("CUClientParamInt64", role::CLIENT_PARAM_NOT_INT64);
  DeclareParam<Double>("CUClientParamDouble", role::CLIENT_PARAM_NOT_DOUBLE);
  DeclareParam<Boolean>("CUClientParamBool", role::CLIENT_PARAM_NOT_BOOL);
  DeclareParam<String>("CUClientParamString", role::CLIENT_PARAM_NOT_STRING);
  // The same type and error as CUClientParamInt64; only the name, and with it the code, differs.
  // The unit tests the type alone, not whether a stack with this uid exists.
  DeclareParam<Int64>("CUClientParamResourceUid", role::CLIENT_PARAM_NOT_INT64);
  DeclareParam<List<Int64>>("CUClientParamResourceUidList", role::CLIENT_PARAM_NOT_INT64_ARRAY);
  // Keys are uids and values are counts. Both are plain integers here, so a count of zero or below
  // passes this step as well.
  DeclareParam<Dictionary<int64_t, Int64>>("CUClientParamResourceUidCountMap", role::CLIENT_PARAM_NOT_INT64_MAP);
  DeclareParam<Int64>("CUClientParamResourceTid", role::CLIENT_PARAM_NOT_INT64);
  DeclareParam<List<Int64>>("CUClientParamResourceTidList", role::CLIENT_PARAM_NOT_INT64_ARRAY);
  DeclareParam<Dictionary<int64_t, Int64>>("CUClientParamResourceTidCountMap", role::CLIENT_PARAM_NOT_INT64_MAP);
  // The float and integer vectors are separate types with separate errors, so each needs its own
  // row.
  DeclareParam<Vector2>("CUClientParamVector2", role::CLIENT_PARAM_NOT_VECTOR2);
  DeclareParam<Vector2Int>("CUClientParamVector2Int", role::CLIENT_PARAM_NOT_VECTOR2_INT);
  DeclareParam<Vector3>("CUClientParamVector3", role::CLIENT_PARAM_NOT_VECTOR3);
  DeclareParam<Vector3Int>("CUClientParamVector3Int", role::CLIENT_PARAM_NOT_VECTOR3_INT);
  DeclareParam<Dictionary<int64_t, Int64>>("CUClientParamInt64Int64Map", role::CLIENT_PARAM_NOT_INT64_MAP);
  DeclareParam<Dictionary<int64_t, Boolean>>("CUClientParamInt64BoolMap", role::CLIENT_PARAM_NOT_INT64_BOOL_MAP);
  DeclareParam<Dictionary<int64_t, String>>("CUClientParamInt64StringMap", role::CLIENT_PARAM_NOT_INT64_STRING_MAP);
  DeclareParam<Dictionary<int64_t, Double>>("CUClientParamInt64DoubleMap", role::CLIENT_PARAM_NOT_INT64_DOUBLE_MAP);
  DeclareParam<List<Int64>>("CUClientParamInt64Array", role::CLIENT_PARAM_NOT_INT64_ARRAY);
  DeclareParam<List<Boolean>>("CUClientParamBoolArray", role::CLIENT_PARAM_NOT_BOOL_ARRAY);
  DeclareParam<List<String>>("CUClientParamStringArray", role::CLIENT_PARAM_NOT_STRING_ARRAY);
  DeclareParam<List<Double>>("CUClientParamDoubleArray", role::CLIENT_PARAM_NOT_DOUBLE_ARRAY);
}

}  // namespace tarnwick
