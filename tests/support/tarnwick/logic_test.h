#pragma once

#include "base/system/clock.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/tarnwick/tables.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {

// Tests name a unit's slots and errors by the schema's long constants; units name them by role.
using PropertyCode = ComputeUnitCode::PropertyCode;
using InputMemoryCode = ComputeUnitCode::InputMemoryCode;
using OutputMemoryCode = ComputeUnitCode::OutputMemoryCode;
using ErrorCode = ComputeUnitCode::ErrorCode;

/// A buff catalogue that a test fills.
struct TestBuffs : IBuff {
  struct Kind {
    int64_t type = 0;
    double value = 0;
    BuffStyle style = BuffStyle::PerHundred;
    BuffDecimal decimal = BuffDecimal::Round;
    int64_t life = 0, group = 0, condition = 0;
  };

  int64_t GetBuffLife(Tid tid) override { return kinds.At(tid).life; }
  int64_t GetBuffGroup(Tid tid) override { return kinds.At(tid).group; }
  int64_t GetBuffType(Tid tid) override { return kinds.At(tid).type; }
  int64_t GetBuffCondition(Tid tid) override { return kinds.At(tid).condition; }
  BuffStyle GetBuffStyle(Tid tid) override { return kinds.At(tid).style; }
  BuffDecimal GetBuffDecimal(Tid tid) override { return kinds.At(tid).decimal; }
  double GetBuffValue(Tid tid) override { return kinds.At(tid).value; }

  OrderedMap<Tid, Kind> kinds;
};

/// Scalars, collections and logic records as text, to compare states: "{65600: 1, 900: [a, b]}".
std::string Dump(Ptr<const Object> object);

/// The logic runtime with no server, on content written in the test (docs/tools/content.md). For a unit, RunSteps is
/// enough:
///
///     TEST_F(LogicTest, Wears) {
///       Set(DynamicPropertyCode::DURABILITY, 5);
///       EXPECT_TRUE(RunSteps("DURABILITY_REDUCE VALUE=5"));
///       EXPECT_EQ(Get<Int64>(DynamicPropertyCode::DURABILITY), 0);
///     }
///
/// A fixture that needs hosts or more singletons overrides SetUp, registers the former, and calls StartLogic with the
/// latter. Flows may use three units of the fixture's own: `Given` (see Give), `Script` (see `script`) and
/// `Wait static.1=MILLISECONDS`.
class LogicTest : public RuntimeTest {
 public:
  /// A number, or the content's name for one.
  struct Named {
    Named(std::integral auto number) : number(number) {}
    Named(const char* name) : name(name) {}

    int64_t number = 0;
    std::string name;
  };
  /// Each value is an observable, or what Object::FromObject makes one of.
  using Values = std::vector<std::pair<Named, Any>>;

  /// What a run had gathered when it came to the end of RunSteps's steps.
  struct Reached {
    FlowMemory memory;
    Ref<FlowRunning> record;
    BuffsByEntity buffMap;
  };

  /// The game's time when the test begins.
  static constexpr int64_t kStartTime = 1'700'000'000'000;

  /// Starts TransactionManager, TarnwickManager and these.
  template <class... Singletons>
  void StartLogic() {
    StartLogic({&TypeOf<Singletons>()...});
  }
  /// `threads` false leaves out ThreadManager, as early in start-up.
  void StartLogic(std::vector<const TypeInfo*> singletons, bool threads = true);

  /// Adds to the content. That begins with `entity Subject`, which may be extended.
  void Install(std::string_view text);
  int64_t Id(const Named& named) const { return named.name.empty() ? named.number : m_Content[named.name]; }
  static TarnwickManager& Manager() { return *TarnwickManager::Instance(); }

  /// Puts an entity in place without a flow; at level 1 unless `properties` say otherwise.
  Ref<Entity> AddEntity(Named kind, const Values& properties = {}, Ptr<Entity> parent = nullptr);
  /// The entity of kind Subject that RunSteps, Set and Get work on, made at its first use; or the one set here.
  Ptr<Entity> Subject();
  void SetSubject(Ptr<Entity> entity) { m_Subject = entity; }

  /// Checks and runs a flow on the worker, and steps no frame. `params` are client parameters by unit.
  bool Run(Ptr<Entity> entity, Named flow, const Values& params = {});
  /// Runs a creating flow. None if that fails.
  Ref<Entity> Create(Named flow, const Values& params = {});
  /// Makes the steps a new flow of the subject's kind, which must be Subject, and runs it.
  bool RunSteps(std::string_view steps, const Values& params = {});
  /// Runs that flow again: from where it waits, if it does.
  bool RunAgain(const Values& params = {}) { return Run(Subject(), m_StepsFlow, params); }
  /// That flow's record; none unless it waits.
  Ref<FlowRunning> Suspended() { return Subject()->FlowRunningMap()->GetItem(m_StepsFlow); }

  /// From now on the steps of RunSteps find these in memory, as `given.1`, `given.2`, ...
  void Give(std::vector<Any> values) { m_Given = std::move(values); }
  /// What a unit left in memory.
  template <class T>
  T Output(Tid unit, int64_t slot = 1) const {
    return reached.value().memory.at(MemoryKey(unit, slot)).Get<T>();
  }
  /// The error that the last run left for the player, or 0.
  int64_t ErrorId() const { return error ? error->errorId : 0; }

  // Dynamic properties, where their groups say that they are stored. Nothing deletes one.
  void Set(Named property, const Any& value) { Set(Subject(), property, value); }
  void Set(Ptr<Entity> entity, Named property, const Any& value);
  Ref<Object> Property(Named property) { return Property(Subject(), property); }
  Ref<Object> Property(Ptr<Entity> entity, Named property) const;
  /// In plain form (ToPlain): `Get<List<Int64>>("Seeds")` is a std::vector<int64_t>.
  template <class T>
  auto Get(Named property) {
    return ToPlain(Cast<T>(Property(property)));
  }
  template <class T>
  auto Get(Ptr<Entity> entity, Named property) const {
    return ToPlain(Cast<T>(Property(entity, property)));
  }

  RequestParams Encode(const Values& params) const;
  /// Runs each unit in the process alone, with nothing configured. It may fail, but must then have changed nothing, and
  /// may log no error but those that contain one of the `expected` texts.
  void ExpectEveryUnitSurvivesABlankFlow(const std::vector<std::string>& expected = {});

  /// Of the last run.
  std::optional<FlowError> error;
  std::optional<Reached> reached;
  /// What the unit `Script` does, in the check run and again in the real one. Its one property is ANY: `on=Water`.
  std::function<ComputeUnit::Status(ComputeUnitParam&)> script;
  /// The registered IBuff, unless the test registers another.
  const std::shared_ptr<TestBuffs> buffs = std::make_shared<TestBuffs>();

 protected:
  void SetUp() override { StartLogic(); }
  /// For a fixture that derives further tables.
  virtual CompiledContent InstallText(std::string_view text) { return InstallContent(text); }

 private:
  void DeclareOwnUnits();
  Ref<PropertyMap> StoreOf(Ptr<Entity> entity, Tid property) const;
  bool RunAs(Uid entityUid, Tid flow, const Values& params);

  CompiledContent m_Content;
  Ref<Entity> m_Subject;
  std::vector<Any> m_Given;
  Tid m_StepsFlow = 990'000'000;
};

}  // namespace tarnwick
