// Global variables in the binding graph. The value is the store's own object: writing into it changes the variable.
#include "binding/base/authored_value.h"
#include "binding/base/value_types.h"
#include "project/base/global_variable.h"
#include "project/common.h"

namespace project {

/// The store's object of a variable, or none while the store or the id is missing; another class is a cast error.
static Ref<Object> GlobalVariableOfType(int64_t variableId, const TypeInfo& type) {
  // The store is checked before the lookup, so a provider initialised before GlobalVariable exists
  // gets no value instead of reaching into it.
  if (!GlobalVariable::Instance()) return nullptr;
  // The type check stands here once for both families below, since callers hand out the object
  // itself and not a converted copy.
  return RequireValueType(GlobalVariable::GetVariable(variableId), type);
}

/// The variable that the component names.
class DPGlobalVariableByCustomBase : public DataProvider {
  REFLECTED(DPGlobalVariableByCustomBase);

  // Read only when Initialize runs; nothing here watches it, so assigning another id later does
  // not by itself move the provider to another variable.
  int64_t variableId = 0;

  // Type() is the value type of the concrete provider, which the Typed wrapper at the end
  // supplies; the base class names none itself.
  Ref<Object> Initialize() override { return GlobalVariableOfType(variableId, Type()); }
};
DESCRIBE(DPGlobalVariableByCustomBase, "Project.Tarnwick.DataProvider")
    .Field(FIELD(variableId), "全局变量编号", GlobalVariableIdAttribute{});

/// The variable whose id an input gives; another id binds to another variable.
class DPGlobalVariableBase : public DataProvider {
  REFLECTED(DPGlobalVariableBase);

  Input<Int64> dataProvider;

  // The id is watched as well as read, because it decides which object is the value. If it goes
  // from 5 to 7, OnValueChange runs this again and the result becomes the object of variable 7;
  // variable 5 is not written.
  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return GlobalVariableOfType(*dataProvider, Type());
  }
  // The whole lookup is repeated instead of copying a value across: writing into the current
  // result would change the variable of the old id.
  void OnValueChange() override { ReDoInitialize(); }
};
DESCRIBE(DPGlobalVariableBase, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider), "全局变量编号数据提供器");

/// A variable's id, as a value, for the dynamic family.
class DPGlobalVariableId : public AuthoredValue<Int64> {
  // Holds the id alone and never looks the variable up, so it can feed the dataProvider input of
  // DPGlobalVariableBase.
  REFLECTED(DPGlobalVariableId);
};
// The inherited field value is described under the name "variableId", with the same id attribute
// as the field of DPGlobalVariableByCustomBase.
DESCRIBE(DPGlobalVariableId, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/全局变量编号")
    .Field(FIELD_AS(value, "variableId"), "全局变量编号", GlobalVariableIdAttribute{});

// Describes both families for concrete value types when the module loads. The two name lists run
// in parallel: one name without a type ending, then the same endings in the same order, so a value
// type added to one list normally belongs in the other too.
ON_LOAD(GlobalVariableProviders) {
  DescribeForValueTypes<Typed<DPGlobalVariableByCustomBase>::For>(
      "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomFor",
      {"Project.Tarnwick.DataProvider.DPGlobalVariableByCustom",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForBoolean",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForBooleanList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForDouble",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForDoubleList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64BooleanMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64DoubleMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64Int64Map",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64List",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64ResourceMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64StringMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForResource",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForResourceList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForString",
       "Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForStringList"},
      " 数据提供器/全局变量-值");
  // The same value types for the family whose id comes from an input. These names differ from
  // those above only by lacking "ByCustom", so the two are easily mixed up when editing.
  DescribeForValueTypes<Typed<DPGlobalVariableBase>::For>(
      "Project.Tarnwick.DataProvider.DPGlobalVariableFor",
      {"Project.Tarnwick.DataProvider.DPGlobalVariable", "Project.Tarnwick.DataProvider.DPGlobalVariableForBoolean",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForBooleanList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForDouble",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForDoubleList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64BooleanMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64DoubleMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64Int64Map",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64List",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64ResourceMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForInt64StringMap",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForResource",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForResourceList",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForString",
       "Project.Tarnwick.DataProvider.DPGlobalVariableForStringList"},
      " 数据提供器/全局变量-值-动态指定");
}

}  // namespace project
