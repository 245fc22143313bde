// Units with which the player learns a fixed formula.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/formula/formula_book.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// Lets the player learn a formula by chance, at a cost. StudyFormula finds the tid, checks
// ownership, keys and conditions, and then Study stages the cost and makes the attempt. The book
// supplies the catalogue and the two dynamic properties that carry state between runs: the list of
// studied formulas and the counter of failures. That counter feeds the chance of the next attempt,
// and ForgetStudyFailures deletes it. This enumeration decides whether a formula already in the
// list is turned down or may be tried again.
enum class IfStudied { Refused, StudiedAgain };

/// Bad luck is no failure of the step: it records an error, but the flow goes on and pays the staged cost.
class StudyFormula : public FamilyUnit {
 public:
  StudyFormula(const FormulaBook* book, IfStudied ifStudied) : m_Book(*book), m_IfStudied(ifStudied) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const std::optional<Tid> formulaTid = Formula(param);
    if (!formulaTid) return Refuse(role::CLIENT_PARAM_NOT_EXIST);
    if (!m_Book.IsOwnedBy(param, *formulaTid)) return Refuse(role::FORMULA_ENTITY_TID_NOT_CURRENT);
    // Keys are only looked up here, not staged as a cost. The first one missing ends the check and
    // is named in the error.
    for (const Tid key : m_Book.Catalogue().GetKeys(*formulaTid)) {
      if (!Inventory().HasResource(key)) return Refuse(role::KEY_NOT_EXIST, ResourceName(key));
    }
    if (!AreConditionsMet(m_Book.Catalogue().GetConditions(*formulaTid))) return Refuse(role::CONDITION_NOT_REACH);
    return Study(param, *formulaTid);
  }

  // A FORMULA slot takes precedence, and its static value is returned as it is. Only a tid read by
  // the role FORMULA_TID is tested for 0, which means none was given.
  std::optional<Tid> Formula(const ComputeUnitParam& param) const {
    if (HasSlot(role::FORMULA)) return param.GetStaticValue<Tid>(Slot(role::FORMULA).id);
    const Tid formulaTid = Read<Tid>(param, role::FORMULA_TID);
    return formulaTid != 0 ? std::optional(formulaTid) : std::nullopt;
  }

  Status Study(ComputeUnitParam& param, Tid formulaTid) const {
    // The list must exist before a success adds to it below.
    if (!param.GetDynamicProperty(m_Book.studiedList)) param.SetDynamicProperty(m_Book.studiedList, List<Int64>::New());
    const bool isStudied = m_Book.HasStudied(param, formulaTid);
    if (isStudied && m_IfStudied == IfStudied::Refused) return Refuse(role::FORMULA_ALREADY_STUDY);

    IFormulaCatalogue& catalogue = m_Book.Catalogue();
    // The cost is staged before the outcome is known, so good and bad luck cost the same.
    CUResourcePackageParse::HandleByPackageTid(param, catalogue.GetStudy(formulaTid), /*toResource=*/false);
    // Read before the attempt, which raises or deletes the counter. After two failures the chance
    // is thus looked up for 2, and another failure makes the counter 3.
    const int64_t failTimes = ValueOf(param.GetDynamicProperty<Int64>(m_Book.studyFailTimes));
    if (!AttemptStudy(param, m_Book.studyFailTimes, catalogue.GetStudyProbability(formulaTid, failTimes))) {
      RecordError(ErrorId(role::FORMULA_STUDY_FAIL));
    } else if (!isStudied) {
      // Only a first success is entered, so studying a formula again leaves no duplicate in the
      // list.
      param.GetDynamicProperty<ICollectionList>(m_Book.studiedList)->AddItem(Int64::New(formulaTid));
    }
    return Success;
  }

  const FormulaBook& m_Book;
  const IfStudied m_IfStudied;
};

// Leaves the counter as a successful study does, absent rather than set to 0.
struct ForgetStudyFailures : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    param.DeleteDynamicProperty(m_Target);
    return Success;
  }
};

// The properties declared come from the same book that the unit gets, so they match what Study
// reads and writes.
void DeclareStudy(UnitName name, Tid tid, const FormulaBook& book, IfStudied ifStudied) {
  DeclareUnit<StudyFormula>(std::move(name), tid, &book, ifStudied).Uses({book.studiedList, book.studyFailTimes});
}

// A ByConfig unit is declared with the same class and arguments as its plain twin. Within
// StudyFormula, the choice between a static and a read formula rests on the FORMULA slot alone.
ON_LOAD(StudyUnits) {
  using Code = ComputeUnitCode;
  using enum IfStudied;
  const FormulaBook& synthesis = FormulaBook::Synthesis();
  const FormulaBook& conversion = FormulaBook::Conversion();

  DeclareStudy("CUResourceComposeStaticStudy", Code::RESOURCE_COMPOSE_STATIC_STUDY, synthesis, Refused);
  DeclareStudy("CUResourceComposeStaticStudyByConfig", Code::RESOURCE_COMPOSE_STATIC_STUDY_BY_CONFIG, synthesis,
               Refused);
  DeclareStudy("CUResourceComposeStaticStudyIgnoreStudied", Code::RESOURCE_COMPOSE_STATIC_STUDY_IGNORE_STUDIED,
               synthesis, StudiedAgain);
  DeclareStudy("CUResourceComposeStaticStudyIgnoreStudiedByConfig",
               Code::RESOURCE_COMPOSE_STATIC_STUDY_IGNORE_STUDIED_BY_CONFIG, synthesis, StudiedAgain);
  DeclareOn<ForgetStudyFailures>(synthesis.studyFailTimes, "CUResourceComposeStaticStudyClearTimes",
                                 Code::RESOURCE_COMPOSE_STATIC_STUDY_CLEAR_TIMES);

  DeclareStudy("CUResourceConversionStudy", Code::RESOURCE_CONVERSION_STUDY, conversion, Refused);
  DeclareStudy("CUResourceConversionStudyByConfig", Code::RESOURCE_CONVERSION_STUDY_BY_CONFIG, conversion, Refused);
  DeclareStudy("CUResourceConversionStudyIgnoreStudied", Code::RESOURCE_CONVERSION_STUDY_IGNORE_STUDIED, conversion,
               StudiedAgain);
  DeclareStudy("CUResourceConversionStudyIgnoreStudiedByConfig",
               Code::RESOURCE_CONVERSION_STUDY_IGNORE_STUDIED_BY_CONFIG, conversion, StudiedAgain);
  DeclareOn<ForgetStudyFailures>(conversion.studyFailTimes, "CUResourceConversionStudyClearTimes",
                                 Code::RESOURCE_CONVERSION_STUDY_CLEAR_TIMES);

  // This counter belongs to neither book, so its property is named directly.
  DeclareOn<ForgetStudyFailures>(DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_STUDY_FAIL_TIMES,
                                 "CUResourceComposeDynamicStudyClearFailTimes",
                                 Code::RESOURCE_COMPOSE_DYNAMIC_STUDY_CLEAR_TIMES);
}

}  // namespace
}  // namespace tarnwick
