// Units that stage what a fixed formula costs and what it makes.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/formula/formula_book.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

/// Where a unit finds its formula: in memory, or in the production queue.
enum class FormulaSource { Memory, LastWaiting, Current };

// Run finds the formula's tid according to m_Source, RunFor checks it, and Stage, which each kind
// of unit supplies, does the staging. The checks live here once, so a new kind of unit only has to
// say what it stages.
class MakingUnit : public FamilyUnit {
 public:
  // The book comes as a pointer but is kept as a reference, so it must not be null and must
  // outlive the unit.
  MakingUnit(const FormulaBook* book, FormulaSource source) : m_Book(*book), m_Source(source) {}

 protected:
  const FormulaBook& m_Book;

 private:
  // Reached only through RunFor, so the formula is owned by the time it is called. It returns
  // nothing and so cannot refuse: whatever may turn a formula down belongs in RunFor.
  virtual void Stage(ComputeUnitParam& param, Tid formulaTid) = 0;

  // Final, so that no kind of unit can stage anything without passing the checks.
  Status Run(ComputeUnitParam& param) final {
    switch (m_Source) {
      case FormulaSource::Memory: {
        // A tid of 0 means that no formula was given.
        const Tid formulaTid = Read<Tid>(param, role::FORMULA_TID);
        return formulaTid != 0 ? RunFor(param, formulaTid) : Fail();
      }
      case FormulaSource::LastWaiting: {
        const auto waiting = param.GetDynamicProperty<ICollectionList>(DynamicPropertyCode::QUEUE_ALL_TASK);
        if (!waiting || waiting->Count() == 0) return Refuse(role::ALL_TASK_QUEUE_EMPTY);
        // QueueFormula appends, so the last item is the formula queued most recently: with 3
        // waiting it is item 2. The test for an empty list keeps the index from becoming -1.
        return RunFor(param, Cast<Int64>(waiting->GetItem(waiting->Count() - 1))->Value());
      }
      case FormulaSource::Current: {
        // The property holds the tid itself, and its absence means that nothing is being made.
        const Ref<Int64> current = param.GetDynamicProperty<Int64>(DynamicPropertyCode::QUEUE_CURRENT_TASK);
        return current ? RunFor(param, current->Value()) : Refuse(role::CURRENT_TASK_NOT_RUNNING);
      }
    }
    // Reached only with a value outside the enumeration, since each case above returns.
    return Fail();
  }

  // Ownership comes first, because the catalogue may be asked only about an owned formula. It is
  // tested for queued formulas too, unlike the study.
  Status RunFor(ComputeUnitParam& param, Tid formulaTid) {
    if (!m_Book.IsOwnedBy(param, formulaTid)) return Refuse(role::FORMULA_ENTITY_TID_NOT_CURRENT, formulaTid);
    // What is in the queue was checked when it was put there.
    if (m_Source == FormulaSource::Memory && !m_Book.MayMake(param, formulaTid)) {
      return Refuse(role::FORMULA_NOT_STUDY, formulaTid);
    }
    Stage(param, formulaTid);
    return Success;
  }

  const FormulaSource m_Source;
};

// The catalogue is given the entity as well as the formula, so the price may differ between
// entities.
struct StageInput : MakingUnit {
  using MakingUnit::MakingUnit;

  void Stage(ComputeUnitParam& param, Tid formulaTid) override {
    const Tid packageTid = m_Book.Catalogue().GetInputByEntity(param.entity, formulaTid);
    CUResourcePackageParse::HandleByPackageTid(param, packageTid, /*toResource=*/false);
  }
};

constexpr Tid kFormulaCounts = DynamicPropertyCode::INTEGER_INTEGER_MAP;

/// At a price that depends on the formula's entry in a map of counts, which includes this time.
struct StageInputByCount : MakingUnit {
  using MakingUnit::MakingUnit;

  void Stage(ComputeUnitParam& param, Tid formulaTid) override {
    const auto counts = param.GetDynamicProperty<Dictionary<Tid, Int64>>(kFormulaCounts);
    const int64_t count = counts ? ValueOf(counts->GetItem(formulaTid)) : 0;
    // The catalogue wants the times before this one: a count of 3 gives 2. A count of 0 or less is
    // raised to 1 and gives 0, and one beyond 32 bits is cut to the largest int32_t before the
    // subtraction, so the cast cannot wrap.
    const auto earlier = static_cast<int32_t>(Clamp(count, 1, std::numeric_limits<int32_t>::max()) - 1);
    const Tid packageTid = m_Book.Catalogue().GetInputByCount(earlier, formulaTid);
    CUResourcePackageParse::HandleByPackageTid(param, packageTid, /*toResource=*/false);
  }
};

struct StageProduct : MakingUnit {
  using MakingUnit::MakingUnit;

  void Stage(ComputeUnitParam& param, Tid formulaTid) override {
    // Takes the first tid of the yield and ignores its count, so the yield must not be empty.
    const Ref<Resource> product = RequireNewResource(m_Book.Yield(formulaTid).First().first);
    // Memory and the staging get the same object, so a later step that changes RESOURCE changes
    // the staged product.
    param.SetMemory(role::RESOURCE, product);
    StageResources(param, {product});
  }
};

// Stages tids with their counts and, unlike StageProduct, puts no resource in memory itself.
struct StageYield : MakingUnit {
  using MakingUnit::MakingUnit;

  void Stage(ComputeUnitParam& param, Tid formulaTid) override { StageCounts(param, m_Book.Yield(formulaTid)); }
};

template <class Unit>
void DeclareMaking(std::string name, const FormulaBook& book, FormulaSource source) {
  // No tid is passed, only the table of codes and the name, so a name built by DeclareBook has to
  // match a code.
  const DeclaredUnit unit = DeclareNamed<Unit>(ComputeUnitCode::Numbers(), std::move(name), &book, source);
  unit.Uses({book.studiedList});
  if (source == FormulaSource::LastWaiting) unit.Uses({DynamicPropertyCode::QUEUE_ALL_TASK});
  if (source == FormulaSource::Current) unit.Uses({DynamicPropertyCode::QUEUE_CURRENT_TASK});
  if (std::is_same_v<Unit, StageInputByCount>) unit.Uses({kFormulaCounts});
}

/// The step's name ends in where it takes the formula from.
constexpr std::pair<std::string_view, FormulaSource> kSources[] = {{"ByMemory", FormulaSource::Memory},
                                                                   {"ByQueueAllLast", FormulaSource::LastWaiting},
                                                                   {"ByQueueCurrent", FormulaSource::Current}};

/// "CUResourceComposeStaticResourceInputByMemory" is RESOURCE_COMPOSE_STATIC_RESOURCE_INPUT_BY_MEMORY. An output is
/// never taken from the last waiting formula.
template <class Product>
void DeclareBook(std::string_view name, const FormulaBook& book) {
  // Gives 8 units for a book: both kinds of input for all three sources, and the output for two of
  // them.
  for (const auto& [sourceName, source] : kSources) {
    DeclareMaking<StageInput>(Format("CUResource{0}ResourceInput{1}", name, sourceName), book, source);
    DeclareMaking<StageInputByCount>(Format("CUResource{0}ResourceInputForAccount{1}", name, sourceName), book, source);
    if (source != FormulaSource::LastWaiting)
      DeclareMaking<Product>(Format("CUResource{0}ResourceOutput{1}", name, sourceName), book, source);
  }
}

// The product type must suit the book. StageProduct with conversions would stage only the first
// tid of a package.
ON_LOAD(MakingUnits) {
  DeclareBook<StageProduct>("ComposeStatic", FormulaBook::Synthesis());
  DeclareBook<StageYield>("Conversion", FormulaBook::Conversion());
}

}  // namespace
}  // namespace tarnwick
