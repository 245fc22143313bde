// A flow's parameters: each copies its input, from an earlier step or from the calling flow, to a fixed place in
// memory.
#include "rules/logic/base/game_unit.h"

namespace rules::logic {
namespace {

template <class T>
class CUMemoryParamBase : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::optional<T> value = param.FindMemory<T>(Slot(role::VALUE).id);
    // A text or a collection that is absent stays so, since readers tell it from an empty one.
    param.SetMemory(role::VALUE, value || std::is_trivially_copyable_v<T> ? Any(value.value_or(T())) : Any());
    return Success;
  }
};

ON_LOAD(MemoryParamUnits) {
  using Code = ComputeUnitCode;
  using Integer = CUMemoryParamBase<int64_t>;

  DeclareUnit<CUMemoryParamBase<bool>>("CUMemoryParamBool", Code::MEMORY_PARAM_BOOL);
  DeclareUnit<CUMemoryParamBase<double>>("CUMemoryParamDouble", Code::MEMORY_PARAM_DOUBLE);
  DeclareUnit<CUMemoryParamBase<std::string>>("CUMemoryParamString", Code::MEMORY_PARAM_STRING);
  DeclareUnit<CUMemoryParamBase<Vec2>>("CUMemoryParamVector2", Code::MEMORY_PARAM_VECTOR2);
  DeclareUnit<CUMemoryParamBase<Vec3>>("CUMemoryParamVector3", Code::MEMORY_PARAM_VECTOR3);
  DeclareUnit<CUMemoryParamBase<Ref<Resource>>>("CUMemoryParamResource", Code::MEMORY_PARAM_RESOURCE);
  DeclareUnit<CUMemoryParamBase<std::vector<int64_t>>>("CUMemoryParamInt64Array", Code::MEMORY_PARAM_INT64_ARRAY);
  DeclareUnit<CUMemoryParamBase<CountMap>>("CUMemoryParamResourceUidCountMap",
                                           Code::MEMORY_PARAM_RESOURCE_UID_COUNT_MAP);
  DeclareUnit<Integer>("CUMemoryParamInt64", Code::MEMORY_PARAM_INT64);
  DeclareUnit<Integer>("CUMemoryParamResourceContainerTid", Code::MEMORY_PARAM_RESOURCE_CONTAINER_TID);
  DeclareUnit<Integer>("CUMemoryParamResourceTid", Code::MEMORY_PARAM_RESOURCE_TID);
  DeclareUnit<Integer>("CUMemoryParamResourceUid", Code::MEMORY_PARAM_RESOURCE_UID);
}

class CUMemoryParamInt64Int64MapByKeyValue : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::RESULT, CountMap{{Read<int64_t>(param, role::KEY), Read<int64_t>(param, role::VALUE)}});
    return Success;
  }
};
COMPUTE_UNIT(CUMemoryParamInt64Int64MapByKeyValue, ComputeUnitCode::MEMORY_PARAM_INT64_INT64_MAP_BY_KEY_VALUE);

}  // namespace
}  // namespace rules::logic
