/*
 * Registers the three sort orders for reflection at load, under the name of the list source's
 * nested SortType.
 */
#include "project/bound/soda/soda_maker_formula_list.h"

namespace project {

ON_LOAD(SodaMakerFormulaSortType) {
  using enum SodaMakerFormulaSortType;
  base::detail::DescribeEnum(
      DescribeAs<SodaMakerFormulaSortType>("Project.Runtime.SodaMakerFormulaListDataSource.SortType"),
      "Tid, Level, Price", Tid, Level, Price);
}

}  // namespace project
