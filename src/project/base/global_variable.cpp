#include "project/base/global_variable.h"

#include "base/system/fresh_start.h"
#include "base/text/text.h"
#include "binding/base/attributes.h"
#include "engine/device/preferences.h"
#include "engine/frame/frame.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/single_instance.h"
#include "rules/logic/general/global_variables.h"
#include "rules/logic/player/global_setting.h"
#include "rules/protobuf/message.h"
#include "rules/protobuf/value.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/records/orders.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {
namespace {

constexpr int32_t kSyncRetryFrames = 60;

// A second login declares its variables afresh, and restores them from the device and the server. The game goes
// back to the login screen with its component alive, which declares them again a frame later; one that is destroyed
// meanwhile, as a test's is, leaves the next its own.
ON_FRESH_START(GlobalVariablesDeclaredAgain) {
  if (const Ptr<GlobalVariable> live = GlobalVariable::Instance()) GlobalVariable::DeclareAgain(live);
}

/// Nothing, and logged, for a class that no message holds.
std::optional<std::string> EncodeVariable(Ptr<Object> value) {
  const std::optional<pb::any_value> message = ProtobufUtility::ToAny(ProtobufUtility::ToCode(value), value);
  return message ? std::optional(SerializeMessage(*message)) : std::nullopt;
}

Ref<Object> DecodeVariable(std::string_view bytes) {
  return ProtobufUtility::Decode(ParseMessage<pb::any_value>(bytes));
}

std::string PreferenceKeyOf(int64_t id) { return Format("{0}.{1}", "GlobalVariable", id); }

/// None if there is none, or it cannot be read.
Ref<Object> DeviceValueOf(int64_t id) {
  const std::string text = Preferences::GetString(PreferenceKeyOf(id));
  if (text.empty()) return nullptr;
  try {
    const std::optional<std::string> bytes = FromBase64(text);
    if (!bytes) throw Error("it is not base64");
    return DecodeVariable(*bytes);
  } catch (const Error& error) {
    Log::Error("The preference {0} is ignored: {1}", PreferenceKeyOf(id), error.what());
    return nullptr;
  }
}

bool FitsVariable(int64_t id, Ptr<Object> stored, const Object& variable) {
  if (!stored) return false;
  if (&stored->GetTypeInfo() == &variable.GetTypeInfo()) return true;
  Log::Error("全局变量服务器存储的数据异常: {0}, {1}, {2}", id, stored->ToString(), variable.ToString());
  return false;
}

}  // namespace

DESCRIBE(GlobalVariable, "Project.Tarnwick")
    .Field(FIELD(assets), AssetNameOf<GlobalVariableAsset>())
    .Field(FIELD(valueDataProvider))
    .Field(FIELD(dataProvider));
DESCRIBE(GlobalVariableIdQueue, "Project.Tarnwick")
    .Field(FIELD(key))
    .Field(FIELD(variableId), GlobalVariableIdAttribute{});
DESCRIBE_ENUM(GlobalVariableIdQueue::Key, "Project.Tarnwick.GlobalVariableIdQueue", TaskGuide);

void GlobalVariable::OnCreated() {
  if (AlreadyHeld(s_Instance, "全局变量管理器[{0}]只允许存在一个！")) return;
  s_Instance = this;
  DeclareAll();
}

void GlobalVariable::DeclareAgain(Ptr<GlobalVariable> live) {
  Frame::Post(Action(live, [live = Weak<GlobalVariable>(live)] {
    if (const Ptr<GlobalVariable> self = live; self && Same(self, s_Instance)) self->DeclareAll();
  }));
}

void GlobalVariable::DeclareAll() {
  OrderedMap<int64_t, Ref<Object>> own;
  for (const auto& [id, watched] : m_Variables) own.TryAdd(id, watched.variable);
  m_Variables.Clear();
  // An id that is declared again keeps its object, and so its value and its listeners. After a fresh start, which
  // has emptied the registry, this component's own object stays the variable too, with the declared value: the
  // screens that outlive the login screen still hold it.
  OrderedMap<int64_t, Ref<Object>> declared;
  for (const std::string& name : assets) {
    const auto asset = AssetManager::LoadAsset<GlobalVariableAsset>(name);
    if (!asset) continue;
    for (const auto& variable : asset->variables) {
      const Ref<Object> fresh = GlobalVariables::New(variable.typeName);
      if (!fresh || declared.Contains(variable.id)) continue;
      Ref<Object> object = GetVariable(variable.id);
      if (const Ref<Object> kept = own.GetOr(variable.id);
          !object && kept && &kept->GetTypeInfo() == &fresh->GetTypeInfo()) {
        kept->Assign(fresh);
        object = kept;
      }
      if (!object) object = fresh;
      declared.Add(variable.id, object);
      m_Variables[variable.id] = {.persistent = variable.persistent, .variable = object};
    }
  }
  GlobalVariables::Replace(std::move(declared));
  RestoreAll();
}

void GlobalVariable::OnDestroyed() {
  if (s_Instance.Get() == this) s_Instance = nullptr;
  if (valueDataProvider) valueDataProvider->UnRegisterDoInitialize(this);
  m_Variables.Clear();
}

void GlobalVariable::RestoreAll() {
  if (valueDataProvider && !valueDataProvider->IsAwake()) {
    return RoutineUtility::DelayOneFrame(this, [this] { RestoreAll(); }, "GlobalVariable.DoInitialize");
  }
  const Ref<Dictionary<int64_t, Object>> server =
      valueDataProvider ? Cast<Dictionary<int64_t, Object>>(valueDataProvider->Value()) : nullptr;
  for (const int64_t id : m_Variables.Keys()) {
    // Before it is watched, so that a restored value is not written back.
    const bool serverDiffers = Restore(id, m_Variables.At(id).persistent, server);
    Watch(id);
    if (serverDiffers) Sync(id);
  }
}

bool GlobalVariable::Restore(int64_t id, Persistent persistent, Ptr<Dictionary<int64_t, Object>> server) {
  if (persistent == Persistent::None) return false;
  const Ref<Object> variable = GetVariable(id);
  const bool hasServer = persistent == Persistent::Server && server;
  const Ref<Object> remote = hasServer ? server->GetItem(id) : nullptr;

  if (const Ref<Object> local = DeviceValueOf(id); FitsVariable(id, local, *variable)) {
    variable->Assign(local);
    return hasServer && (!remote || EncodeVariable(remote) != EncodeVariable(local));
  }
  // By way of its message, or the variable would share elements with the logic runtime's state.
  const auto bytes = FitsVariable(id, remote, *variable) ? EncodeVariable(remote) : std::nullopt;
  if (bytes) variable->Assign(DecodeVariable(*bytes));
  return false;
}

void GlobalVariable::Watch(int64_t id) {
  const Ref<Object> variable = GetVariable(id);
  std::vector<Subscription>& subscriptions = m_Variables.At(id).subscriptions;
  if (const auto collection = As<ICollection>(variable)) {
    // An element may be a provider's, which would recycle it while the variable still holds it.
    const auto onElement = [](void (*note)(Ptr<Object>)) {
      return [note](Ptr<Object>, const Reference&, const Reference& element) { note(element.ObjectValue()); };
    };
    subscriptions.push_back(collection->OnItemAdd.Subscribe(onElement(&DataProvider::AddRecycleReference)));
    subscriptions.push_back(collection->OnItemDeleted.Subscribe(onElement(&DataProvider::RemoveRecycleReference)));
  }
  subscriptions.push_back(variable->OnValueChanged.Subscribe(this, [this, id](auto&&...) {
    WatchSellLines(id);
    OnValueChange(id);
  }));
  WatchSellLines(id);
}

void GlobalVariable::WatchSellLines(int64_t id) {
  const auto lines = As<List<DSSellTaskline>>(GetVariable(id));
  if (!lines) return;
  std::vector<Subscription> subscriptions;
  for (const Ref<DSSellTaskline>& line : lines) {
    for (const Ref<Object> count : line->Members().Tasks->Values()) {
      subscriptions.push_back(count->OnValueChanged.Subscribe(this, [this, id](auto&&...) { OnValueChange(id); }));
    }
  }
  m_Variables.At(id).sellLineSubscriptions = std::move(subscriptions);
}

void GlobalVariable::OnValueChange(int64_t id) {
  const Persistent persistent = m_Variables.At(id).persistent;
  if (persistent == Persistent::None) return;
  if (const std::optional<std::string> bytes = EncodeVariable(GetVariable(id))) {
    Preferences::SetString(PreferenceKeyOf(id), ToBase64(*bytes));
    Preferences::Save();
  }
  if (persistent == Persistent::Server) Sync(id);
}

void GlobalVariable::Sync(int64_t variableId) {
  const Ref<Object> value = GetVariable(variableId);
  const logic::GlobalSetting* setting = value ? logic::GlobalSetting::Of(*value) : nullptr;
  if (!setting) return;
  const Ref<Entity> entity = dataProvider->GetEntity(1);
  if (!entity || !GetExternalAction<ICodec>()) return SyncLater(variableId);

  RequestParams params;
  AddRequestParam(params, ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(variableId));
  AddRequestParam(params, setting->unitTid, value);
  const auto onDone = [this, variableId](Uid, Tid, bool succeeded) {
    if (!succeeded) SyncLater(variableId);
  };
  TarnwickManager::Instance()->Do(entity->Uid(), setting->flowTid, {this, onDone}, std::move(params),
                                  /*showError=*/false);
}

/// With the value as it is by then: the one that failed could overwrite a newer one.
void GlobalVariable::SyncLater(int64_t id) {
  if (std::exchange(m_Variables[id].retryPending, true)) return;
  const auto retry = [this, id] {
    m_Variables.At(id).retryPending = false;
    Sync(id);
  };
  RoutineUtility::EndOfFrameRun(this, retry, "GlobalVariable.Sync", kSyncRetryFrames);
}

}  // namespace project
