/*
 * Compiles flows written as text in a test, runs them on the worker and shows the outcome as text
 * or plain values. StartLogic registers test hosts and four units of the fixture's own, then
 * starts the managers. RunSteps wraps steps in a new flow that ends in the unit Reached, which
 * leaves the run's memory and record in `reached`; RunAs clears that beforehand and puts the run's
 * error in `error`. Set and Property share StoreOf, so they agree on where a property lives.
 */
#include "support/tarnwick/logic_test.h"

#include <set>

#include "base/text/text.h"
#include "orvanta/time/time.h"

namespace tarnwick {
namespace {

constexpr Tid kGivenUnit = 64'000'000, kScriptUnit = kGivenUnit + 64, kWaitUnit = kGivenUnit + 128,
              kReachedUnit = kGivenUnit + 192;

class FunctionUnit : public ComputeUnit {
 public:
  explicit FunctionUnit(std::function<Status(ComputeUnitParam&)> run) : m_Run(std::move(run)) {}
  Status Run(ComputeUnitParam& param) override { return m_Run(param); }

 private:
  const std::function<Status(ComputeUnitParam&)> m_Run;
};

// Start and duration live in the flow's record, so the wait carries over from one pass to the
// next. Started at 1000 with static.1=500, it is Running at 1400 (400 waited) and succeeds at
// 1500; a SkipDuration of 100 lets it end at 1400. A negative duration never ends.
ComputeUnit::Status WaitForStaticTime(ComputeUnitParam& param) {
  const FlowRunning& record = *param.flowRunning;
  if (record.StartTime()->Value() <= 0) {
    record.StartTime()->SetValue(param.nowMillisecond);
    record.Duration()->SetValue(param.RequireStaticValue<int64_t>(1));
  }
  const int64_t waited = param.nowMillisecond - record.StartTime()->Value() + record.SkipDuration()->Value();
  if (record.Duration()->Value() < 0 || waited < record.Duration()->Value()) return ComputeUnit::Running;
  // Back to 0, so that the next Wait of the flow takes its own start and duration.
  record.StartTime()->SetValue(0);
  return ComputeUnit::Success;
}

/// Encodes a value as its place on a shelf.
class ShelfCodec : public ICodec {
  std::string EncodeServer(Ptr<Object> value) override {
    if (!value) return {};
    std::lock_guard lock(m_Mutex);
    // The first value becomes "0", the second "1"; entries are never removed, so a text stays
    // valid as long as the codec does.
    m_Shelf.emplace_back(value);
    return ToText(m_Shelf.size() - 1);
  }
  Ref<Object> DecodeServer(std::string_view data) override {
    if (data.empty()) return nullptr;
    std::lock_guard lock(m_Mutex);
    const Ref<Object>& original = At(m_Shelf, ParseInt32(data).value());
    const Ref<Object> copy = Cast<Object>(original->GetTypeInfo().Create());
    copy->Assign(original);
    return copy;
  }

  std::mutex m_Mutex;
  std::vector<Ref<Object>> m_Shelf;
};

Ref<Object> ObservableOf(const Any& value) {
  Ref<Object> object = Object::FromObject(value);
  // An empty Any passes as none; a value that has no observable form throws instead of becoming
  // none unnoticed.
  if (value.HasValue() && !object) throw CastError("No observable holds a " + ReadableName(value.Type()));
  return object;
}

std::string DumpMembers(const Object& record, std::string_view names) {
  std::vector<std::string> members;
  for (const std::string& name : Split(names, ',')) {
    if (const Ref<Object> member = record.GetMember(Trim(name))) members.push_back(Dump(member));
  }
  return "(" + Join(members, ", ") + ")";
}

}  // namespace

std::string Dump(Ptr<const Object> object) {
  if (!object) return "none";
  if (Is<Entity>(object)) return DumpMembers(*object, EntityData::kFieldNames);
  if (Is<FlowRunning>(object)) return DumpMembers(*object, FlowRunningData::kFieldNames);
  if (Is<Buff>(object)) return DumpMembers(*object, BuffData::kFieldNames);
  const auto collection = As<ICollection>(object);
  if (!collection) return object->ToString();

  const bool isList = Is<ICollectionList>(object);
  std::vector<std::string> texts;
  // `items` keeps the sequence alive for the loop. Elements are dumped recursively: a list gives
  // "[1, 2]", a map "{7: 1}".
  for (const auto items = collection->Items(); const auto& [key, element] : *items) {
    texts.push_back((isList ? "" : key.ToString() + ": ") + Dump(element));
  }
  return isList ? "[" + Join(texts, ", ") + "]" : "{" + Join(texts, ", ") + "}";
}

void LogicTest::StartLogic(std::vector<const TypeInfo*> singletons, bool threads) {
  if (!GetExternalAction<ICodec>()) RegisterExternalAction(std::make_shared<ShelfCodec>());
  if (!GetExternalAction<IBuff>()) RegisterExternalAction(buffs);
  DeclareOwnUnits();
  Install(Format("const Given={0} Script={1} Wait={2}\nentity Subject = 990000000 infinitely\n", kGivenUnit,
                 kScriptUnit, kWaitUnit));
  Time::SetServerTime(kStartTime, 0);

  TarnwickManager::InitializeOnLoad();
  singletons.insert(singletons.begin(), {&TypeOf<TransactionManager>(), &TypeOf<TarnwickManager>()});
  threads ? Start(singletons) : StartWithoutThreads(singletons);
}

void LogicTest::DeclareOwnUnits() {
  DeclareUnit<FunctionUnit>("Wait", kWaitUnit, &WaitForStaticTime);
  // Reads the member at each run, so a test may set `script` after SetUp; while it is empty the
  // call throws std::bad_function_call.
  DeclareUnit<FunctionUnit>("Script", kScriptUnit, [this](ComputeUnitParam& param) {
    return script(param);
  }).Uses({DynamicPropertyCode::ANY});
  DeclareUnit<FunctionUnit>("Given", kGivenUnit, [this](ComputeUnitParam& param) {
    for (int64_t slot = 0; const Any& value : m_Given) {
      // Slots count from 1. A plain int is widened to int64_t, so a given 5 is read as given.1
      // like any other 64-bit number.
      param.SetMemory(++slot, value.Is<int32_t>() ? int64_t{value.Get<int32_t>()} : value);
    }
    return ComputeUnit::Success;
  });
  DeclareUnit<FunctionUnit>("Reached", kReachedUnit, [this](ComputeUnitParam& param) {
    reached = Reached{param.ComputeUnitDataMap(), param.flowRunning, param.buffMap};
    return ComputeUnit::Success;
  });
}

void LogicTest::Install(std::string_view text) { m_Content = InstallText(text); }

Ref<Entity> LogicTest::AddEntity(Named kind, const Values& properties, Ptr<Entity> parent) {
  const Ref<Entity> entity = OnWorker([&] {
    const Tid tid = Id(kind);
    // The new entity's number within its kind follows this count: after two of the kind under the
    // same parent, it gets 3.
    const int64_t siblings = parent ? Manager().CountChildrenOfKind(parent->Uid(), tid) : Manager().CountOfKind(tid);
    Ref<Entity> made = Entity::New(Manager().LargestUid() + 1, tid, siblings + 1, parent ? parent->Uid() : 0);
    made->DynamicPropertyMap()->SetItem(DynamicPropertyCode::LEVEL, 1);
    if (parent) parent->Children()->AddItem(Int64::New(made->Uid()));
    Manager().AddEntity(made);
    return made;
  });
  // Comes after the worker's job, as Set hands the worker a job of its own, and overrides level 1
  // where asked.
  for (const auto& [property, value] : properties) Set(entity, property, value);
  return entity;
}

Ptr<Entity> LogicTest::Subject() {
  if (!m_Subject) m_Subject = AddEntity("Subject");
  return m_Subject;
}

RequestParams LogicTest::Encode(const Values& params) const {
  RequestParams encoded;
  for (const auto& [unit, value] : params) AddRequestParam(encoded, Id(unit), ObservableOf(value));
  return encoded;
}

bool LogicTest::RunAs(Uid entityUid, Tid flow, const Values& params) {
  return OnWorker([&] {
    reached.reset();
    // Discards an error left by earlier work, so that `error` belongs to this run.
    ComputeUnit::ExtractError();
    const bool succeeded = Manager().DoNow(entityUid, flow, Encode(params), {.ignoreClientCheck = true});
    error = ComputeUnit::ExtractError();
    return succeeded;
  });
}

bool LogicTest::Run(Ptr<Entity> entity, Named flow, const Values& params) {
  return RunAs(entity->Uid(), Id(flow), params);
}

Ref<Entity> LogicTest::Create(Named flow, const Values& params) {
  // Foretells the uid: the new entity is expected to take the next after the largest, 8 after 7.
  const Uid next = OnWorker([] { return Manager().LargestUid() + 1; });
  return RunAs(0, Id(flow), params) ? Manager().GetEntity(next) : nullptr;
}

bool LogicTest::RunSteps(std::string_view steps, const Values& params) {
  std::string text = Format("extend Subject\n  flow Steps{0} = {0}\n", ++m_StepsFlow);
  if (!m_Given.empty()) text += "    given = Given\n";
  std::optional<size_t> margin;
  for (const std::string& line : SplitLines(steps)) {
    if (IsBlank(line)) continue;
    const size_t indent = line.find_first_not_of(' ');
    // The first line that is not blank sets the margin: with indents of 6 and 8, lines come out at
    // 4 and 6. The min below keeps a line indented less than the first from losing text.
    if (!margin) margin = indent;
    text += "    " + line.substr(std::min(*margin, indent)) + "\n";
  }
  Install(text + Format("    {0}\n", kReachedUnit));
  return RunAgain(params);
}

Ref<PropertyMap> LogicTest::StoreOf(Ptr<Entity> entity, Tid property) const {
  const RowPtr<DynamicPropertyTable> row = DynamicPropertyTable::Get(property);
  if (!row) return entity->DynamicPropertyMap();
  const DynamicPropertyGroupTable& group = *DynamicPropertyGroupTable::Get(row->groupId);
  if (group.target == DynamicPropertyGroupTable::StorageTarget::Group) return Manager().GetDynamicProperties();
  Ref<Entity> owner = entity;
  // A targetLevel of 1 is the entity itself, 2 its parent, 3 its grandparent; the climb stops
  // early at an entity whose parent is not found.
  for (int level = 1; level < group.targetLevel && Manager().GetEntity(owner->Parent()); ++level) {
    owner = Manager().GetEntity(owner->Parent());
  }
  return owner->DynamicPropertyMap();
}

void LogicTest::Set(Ptr<Entity> entity, Named property, const Any& value) {
  OnWorker([&] {
    const Ref<PropertyMap> store = StoreOf(entity, Id(property));
    const Ref<Object> object = ObservableOf(value), held = store->GetItem(Id(property));
    // A scalar keeps its object, which something may be watching.
    const bool inPlace = held && object && !value.Object() && held->GetTypeInfo() == object->GetTypeInfo();
    if (!inPlace) store->DelItem(Id(property));
    store->SetItem(Id(property), object);
  });
}

Ref<Object> LogicTest::Property(Ptr<Entity> entity, Named property) const {
  return StoreOf(entity, Id(property))->GetItem(Id(property));
}

// Builds one flow per unit, numbered 991000000 + i and holding just that unit, and runs each on a
// new entity, so that units do not start from properties another has left on it.
void LogicTest::ExpectEveryUnitSurvivesABlankFlow(const std::vector<std::string>& expected) {
  constexpr Tid kFirstFlow = 991'000'000;
  std::vector<Tid> units = UnitRegistry::Tids();
  std::erase_if(units, [](Tid unit) { return unit >= kGivenUnit && unit <= kReachedUnit; });
  std::string text = "extend Subject\n";
  std::set<Tid> homeless;
  for (size_t i = 0; i < units.size(); ++i) {
    text += Format("  flow Blank{0} = {0}\n    {1}\n", kFirstFlow + i, units[i]);
    for (Tid property : ComputeUnitTable::Get(units[i])->dynamicProperties) {
      // Properties that units name but no table row declares are put in a group of their own; the
      // set drops duplicates from units that share one.
      if (!DynamicPropertyTable::Get(property)) homeless.insert(property);
    }
  }
  if (!homeless.empty()) text += Format("properties Homeless = {0}\n  {1}\n", kFirstFlow, Join(homeless, "\n  "));
  Install(text);
  Manager().SetMaxLoopPasses(100);

  for (size_t i = 0; i < units.size(); ++i) {
    const Ref<Entity> entity = AddEntity("Subject");
    const auto state = [] { return Dump(Manager().GetEntities()) + Dump(Manager().GetDynamicProperties()); };
    const std::string before = state();
    const std::string_view name = Manager().GetComputeUnit(units[i])->Name();
    // A successful run may change the state; a failed one must leave it as it was.
    if (!Run(entity, kFirstFlow + i)) EXPECT_EQ(state(), before) << name;
    OnWorker([&] {
      EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
      Manager().RemoveEntity(entity->Uid());
    });
    // Taken after each unit, so that an error is charged to the one that logged it.
    for (const std::string& logged : TakeErrors()) {
      const auto isExpected = [&](const std::string& part) { return logged.find(part) != std::string::npos; };
      if (std::ranges::none_of(expected, isExpected)) ADD_FAILURE() << name << " logged: " << logged;
    }
  }
}

}  // namespace tarnwick
