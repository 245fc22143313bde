/*
 * Turns the values that a component's providers hold into a request to run a flow.
 * RefreshRequestParams encodes the present values into the component's parameters, and MakeRequest
 * then settles which flow is meant and groups those parameters by compute unit. The refresh has to
 * come first, because MakeRequest copies whatever bytes the parameters hold. Before encoding, a
 * collection whose class differs from the declared one is rebuilt. A flow that cannot be found
 * gives an empty result.
 */
#include "binding/renderer/execute.h"

#include "binding/provider/general/request_param.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic.schema.h"

namespace binding {
namespace {

// Argument 0 is the key type; observable keys are held by pointer, plain ones are not.
bool IsKeyedByObservables(const TypeInfo& dictionary) { return dictionary.Argument(0).Kind() == TypeKind::Pointer; }

/// The class that is keyed by plain integers in place of Int64 observables; the same one if there is none.
const TypeInfo& WithPlainKeys(const TypeInfo& dictionary) {
  // Maps keyed by another kind of observable are left as they are, since the class looked up below
  // has integer keys.
  if (!IsKeyedByObservables(dictionary) || dictionary.Argument(0).Element() != TypeOf<Int64>()) return dictionary;
  const TypeInfo* plain =
      TypeRegistry::Find(Format("Orvanta.DataStructure.Dictionary<long,{0}>", dictionary.Argument(1)));
  return plain ? *plain : dictionary;
}

// Rebuilds the container in the given class and keeps the order of the elements.
Ref<Object> CopyOfList(const ICollectionList& list, const TypeInfo& type) {
  const Ref<ICollectionList> copy = Cast<ICollectionList>(type.Create());
  for (const Ref<Object>& element : list) copy->AddItem(element);
  return copy;
}

Ref<Object> CopyOfMap(const ICollectionDictionary& map, const TypeInfo& type) {
  const Ref<ICollectionDictionary> copy = Cast<ICollectionDictionary>(type.Create());
  for (const auto& [key, element] : map) {
    // Observable keys are unwrapped when the new class has plain ones, so an Int64 observable
    // holding 7 becomes the key 7. Otherwise keys go over unchanged.
    const Ref<Object> observable = IsKeyedByObservables(type) ? nullptr : As<Object>(key.Object());
    copy->SetItem(observable ? observable->GetValue() : key, element);
  }
  return copy;
}

/// The codec goes by an object's class, and a provider may hold a looser collection than it declares.
Ref<Object> AsDeclared(Ptr<Object> value, const TypeInfo& declared) {
  // The value must not be null here; RefreshRequestParams sorts out missing values before it calls
  // this.
  if (declared.FindGeneric<List>() && declared != value->GetTypeInfo()) {
    return CopyOfList(*Cast<ICollectionList>(value), declared);
  }
  // Compared with the plain-keyed class, so a map that already has that class passes through
  // without a copy.
  if (declared.FindGeneric<Dictionary>() && WithPlainKeys(declared) != value->GetTypeInfo()) {
    return CopyOfMap(*Cast<ICollectionDictionary>(value), WithPlainKeys(declared));
  }
  return value;
}

}  // namespace

DESCRIBE(IExecute::RequestParam, "Package.Tarnwick.IExecute").Field(FIELD(computeUnitTid)).Field(FIELD(param));

std::optional<FlowRequest> IExecute::MakeRequest(Uid entityUid) const {
  // A template is resolved against an existing entity, so a request to create one (uid 0) has to
  // name its flow directly.
  const std::optional<Tid> flowTid = UseTemplate() ? FindFlowByTemplate(entityUid, FlowTid()) : FlowTid();
  if (!flowTid) return std::nullopt;
  FlowRequest request{entityUid, *flowTid};
  // Parameters of one compute unit stay in their order: (5, a), (6, b), (5, c) become 5: [a, c]
  // and 6: [b].
  for (const RequestParam& each : RequestParams()) request.param[each.computeUnitTid].push_back(each.param);
  return request;
}

bool RefreshRequestParams(const Component& component, std::span<IExecute::RequestParam> params, MissingParam missing) {
  const Ptr<DPRequestParam> source = component.FindComponent<DPRequestParam>();
  // Without providers the parameters keep the bytes they were given, and that counts as ready.
  if (!source || source->requestParams.empty()) return true;

  bool ready = true;
  for (size_t i = 0; i < params.size(); ++i) {
    // The lists are matched by position, and the compute unit's id confirms the pair. A mismatch
    // is logged and the parameter keeps its bytes, so that no value is encoded into another unit's
    // parameter.
    if (i >= source->requestParams.size() || source->requestParams[i].computeUnitTid != params[i].computeUnitTid) {
      Log::Error("Tarnwick执行参数排序异常，请重新序列化！");
      continue;
    }
    const Input<>& input = source->requestParams[i].dataProvider;
    // No provider is set for this parameter, so its fixed bytes stand.
    if (!input) continue;
    if (!input.Value()) {
      // Parameters before this one have already been overwritten, so after false the list can be a
      // mixture of new and old.
      if (missing == MissingParam::Stop) return false;
      ready = false;
      continue;
    }
    ICodec* codec = GetExternalAction<ICodec>();
    // The provider's declared type decides the encoding, not the class of the value it holds. With
    // no codec registered the parameter becomes empty.
    params[i].param = codec ? codec->EncodeServer(AsDeclared(input.Value(), input.Provider()->Type())) : "";
  }
  return ready;
}

std::optional<Tid> FindFlowByTemplate(Uid entityUid, Tid templateTid) {
  // An entity still to be created has no kind from which to look up its flows.
  if (entityUid == 0) {
    Log::Error("计算流程模板[{0}]不允许对创建对象使用！", templateTid);
    return std::nullopt;
  }
  const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(entityUid);
  if (!entity) {
    Log::Error("Tarnwick对象[{0}]不存在！", entityUid);
    return std::nullopt;
  }
  const RowPtr<EntityTable> kind = EntityTable::Get(entity->Tid());
  if (!kind) {
    // An entity of a kind that the tables lack has no flows to offer.
    Log::Error("Tarnwick对象[{0}]中的计算流程没有实现计算流程模板[{1}]", entity->Tid(), templateTid);
    return std::nullopt;
  }
  // The order of flowIds decides when several flows implement the template. Ids without a row in
  // the flow table are passed over.
  for (Tid flowTid : kind->flowIds) {
    if (const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid); flow && flow->template_ == templateTid) {
      return flowTid;
    }
  }
  Log::Error("Tarnwick对象[{0}]中的计算流程没有实现计算流程模板[{1}]", kind->name, templateTid);
  return std::nullopt;
}

}  // namespace binding
