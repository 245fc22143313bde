#include "tarnwick/compute_unit/value/client_param.h"

#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {

ON_LOAD(ClientParamUnits) {
  using Code = ComputeUnitCode;

  DeclareClientParam<Int64>("CUClientParamInt64", Code::CLIENT_PARAM_INT64,
                            OutputMemoryCode::CLIENT_PARAM_INT64_CLIENT_PARAM,
                            ErrorCode::CLIENT_PARAM_INT64_CLIENT_PARAM_NOT_INT64);
  DeclareClientParam<Double>("CUClientParamDouble", Code::CLIENT_PARAM_DOUBLE,
                             OutputMemoryCode::CLIENT_PARAM_DOUBLE_CLIENT_PARAM,
                             ErrorCode::CLIENT_PARAM_DOUBLE_CLIENT_PARAM_NOT_DOUBLE);
  DeclareClientParam<Boolean>("CUClientParamBool", Code::CLIENT_PARAM_BOOL,
                              OutputMemoryCode::CLIENT_PARAM_BOOL_CLIENT_PARAM,
                              ErrorCode::CLIENT_PARAM_BOOL_CLIENT_PARAM_NOT_BOOL);
  DeclareClientParam<String>("CUClientParamString", Code::CLIENT_PARAM_STRING,
                             OutputMemoryCode::CLIENT_PARAM_STRING_CLIENT_PARAM,
                             ErrorCode::CLIENT_PARAM_STRING_CLIENT_PARAM_NOT_STRING);
  DeclareClientParam<Int64>("CUClientParamResourceUid", Code::CLIENT_PARAM_RESOURCE_UID,
                            OutputMemoryCode::CLIENT_PARAM_RESOURCE_UID_CLIENT_PARAM,
                            ErrorCode::CLIENT_PARAM_RESOURCE_UID_CLIENT_PARAM_NOT_INT64);
  DeclareClientParam<List<Int64>>("CUClientParamResourceUidList", Code::CLIENT_PARAM_RESOURCE_UID_LIST,
                                  OutputMemoryCode::CLIENT_PARAM_RESOURCE_UID_LIST_CLIENT_PARAM,
                                  ErrorCode::CLIENT_PARAM_RESOURCE_UID_LIST_CLIENT_PARAM_NOT_INT64_ARRAY);
  DeclareClientParam<Dictionary<int64_t, Int64>>(
      "CUClientParamResourceUidCountMap", Code::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP,
      OutputMemoryCode::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP_CLIENT_PARAM,
      ErrorCode::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP_CLIENT_PARAM_NOT_INT64_MAP);
  DeclareClientParam<Int64>("CUClientParamResourceTid", Code::CLIENT_PARAM_RESOURCE_TID,
                            OutputMemoryCode::CLIENT_PARAM_RESOURCE_TID_CLIENT_PARAM,
                            ErrorCode::CLIENT_PARAM_RESOURCE_TID_CLIENT_PARAM_NOT_INT64);
  DeclareClientParam<List<Int64>>("CUClientParamResourceTidList", Code::CLIENT_PARAM_RESOURCE_TID_LIST,
                                  OutputMemoryCode::CLIENT_PARAM_RESOURCE_TID_LIST_CLIENT_PARAM,
                                  ErrorCode::CLIENT_PARAM_RESOURCE_TID_LIST_CLIENT_PARAM_NOT_INT64_ARRAY);
  DeclareClientParam<Dictionary<int64_t, Int64>>(
      "CUClientParamResourceTidCountMap", Code::CLIENT_PARAM_RESOURCE_TID_COUNT_MAP,
      OutputMemoryCode::CLIENT_PARAM_RESOURCE_TID_COUNT_MAP_CLIENT_PARAM,
      ErrorCode::CLIENT_PARAM_RESOURCE_TID_COUNT_MAP_CLIENT_PARAM_NOT_INT64_MAP);
  DeclareClientParam<Vector2>("CUClientParamVector2", Code::CLIENT_PARAM_VECTOR2,
                              OutputMemoryCode::CLIENT_PARAM_VECTOR2_CLIENT_PARAM,
                              ErrorCode::CLIENT_PARAM_VECTOR2_CLIENT_PARAM_NOT_VECTOR2);
  DeclareClientParam<Vector2Int>("CUClientParamVector2Int", Code::CLIENT_PARAM_VECTOR2_INT,
                                 OutputMemoryCode::CLIENT_PARAM_VECTOR2_INT_CLIENT_PARAM,
                                 ErrorCode::CLIENT_PARAM_VECTOR2_INT_CLIENT_PARAM_NOT_VECTOR2_INT);
  DeclareClientParam<Vector3>("CUClientParamVector3", Code::CLIENT_PARAM_VECTOR3,
                              OutputMemoryCode::CLIENT_PARAM_VECTOR3_CLIENT_PARAM,
                              ErrorCode::CLIENT_PARAM_VECTOR3_CLIENT_PARAM_NOT_VECTOR3);
  DeclareClientParam<Vector3Int>("CUClientParamVector3Int", Code::CLIENT_PARAM_VECTOR3_INT,
                                 OutputMemoryCode::CLIENT_PARAM_VECTOR3_INT_CLIENT_PARAM,
                                 ErrorCode::CLIENT_PARAM_VECTOR3_INT_CLIENT_PARAM_NOT_VECTOR3_INT);
  DeclareClientParam<Dictionary<int64_t, Int64>>("CUClientParamInt64Int64Map", Code::CLIENT_PARAM_INT64_INT64_MAP,
                                                 OutputMemoryCode::CLIENT_PARAM_INT64_INT64_MAP_CLIENT_PARAM,
                                                 ErrorCode::CLIENT_PARAM_INT64_INT64_MAP_CLIENT_PARAM_NOT_INT64_MAP);
  DeclareClientParam<Dictionary<int64_t, Boolean>>(
      "CUClientParamInt64BoolMap", Code::CLIENT_PARAM_INT64_BOOL_MAP,
      OutputMemoryCode::CLIENT_PARAM_INT64_BOOL_MAP_CLIENT_PARAM,
      ErrorCode::CLIENT_PARAM_INT64_BOOL_MAP_CLIENT_PARAM_NOT_INT64_BOOL_MAP);
  DeclareClientParam<Dictionary<int64_t, String>>(
      "CUClientParamInt64StringMap", Code::CLIENT_PARAM_INT64_STRING_MAP,
      OutputMemoryCode::CLIENT_PARAM_INT64_STRING_MAP_CLIENT_PARAM,
      ErrorCode::CLIENT_PARAM_INT64_STRING_MAP_CLIENT_PARAM_NOT_INT64_STRING_MAP);
  DeclareClientParam<Dictionary<int64_t, Double>>(
      "CUClientParamInt64DoubleMap", Code::CLIENT_PARAM_INT64_DOUBLE_MAP,
      OutputMemoryCode::CLIENT_PARAM_INT64_DOUBLE_MAP_CLIENT_PARAM,
      ErrorCode::CLIENT_PARAM_INT64_DOUBLE_MAP_CLIENT_PARAM_NOT_INT64_DOUBLE_MAP);
  DeclareClientParam<List<Int64>>("CUClientParamInt64Array", Code::CLIENT_PARAM_INT64_ARRAY,
                                  OutputMemoryCode::CLIENT_PARAM_INT64_ARRAY_CLIENT_PARAM,
                                  ErrorCode::CLIENT_PARAM_INT64_ARRAY_CLIENT_PARAM_NOT_INT64_ARRAY);
  DeclareClientParam<List<Boolean>>("CUClientParamBoolArray", Code::CLIENT_PARAM_BOOL_ARRAY,
                                    OutputMemoryCode::CLIENT_PARAM_BOOL_ARRAY_CLIENT_PARAM,
                                    ErrorCode::CLIENT_PARAM_BOOL_ARRAY_CLIENT_PARAM_NOT_BOOL_ARRAY);
  DeclareClientParam<List<String>>("CUClientParamStringArray", Code::CLIENT_PARAM_STRING_ARRAY,
                                   OutputMemoryCode::CLIENT_PARAM_STRING_ARRAY_CLIENT_PARAM,
                                   ErrorCode::CLIENT_PARAM_STRING_ARRAY_CLIENT_PARAM_NOT_STRING_ARRAY);
  DeclareClientParam<List<Double>>("CUClientParamDoubleArray", Code::CLIENT_PARAM_DOUBLE_ARRAY,
                                   OutputMemoryCode::CLIENT_PARAM_DOUBLE_ARRAY_CLIENT_PARAM,
                                   ErrorCode::CLIENT_PARAM_DOUBLE_ARRAY_CLIENT_PARAM_NOT_DOUBLE_ARRAY);
}

}  // namespace tarnwick
