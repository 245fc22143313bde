// Units that keep a list in a property. Most create a missing list, even those that only read it.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

// The base of the units that work on one list property: it supplies the list and the search by
// value.
template <class T>
struct ListUnit : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  using Values = List<Scalar<T>>;

  Ref<Values> Target(ComputeUnitParam& param) const { return param.GetOrCreateDynamicProperty<Values>(m_Target); }
  // Gives a negative index when no element matches. Doubles are compared exactly, without the
  // tolerance that the assertions use, so a NaN is never found.
  static int IndexOf(const Values& list, const T& value) {
    return list.GetItemIndexWhere([&](const Ref<Scalar<T>>& element) { return ValueOf(element) == value; });
  }
};

// Chosen at compile time, so each edit is a unit type of its own and no step carries the choice at
// run time.
enum class ListEdit { Add, AddIfNew, Remove };

/// Applies the edit with one value, or with each value of an array, which must be fed.
template <class T, ListEdit edit, bool byList = false>
struct EditList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    // A single value is wrapped in a vector so that both forms share the loop below. The array
    // form requires its input, while a missing single value is read as the default of T.
    const std::vector<T> values = byList ? param.RequireMemory<std::vector<T>>(this->Slot(role::VALUE).id)
                                         : std::vector<T>{this->template Read<T>(param, role::VALUE)};
    // Fetched after the values, so an array that was not fed fails the step before a list is
    // created. An empty array still creates one.
    const auto list = this->Target(param);
    // The list is searched anew for each value, so AddIfNew also drops repeats within the array:
    // [1] with 2, 2, 1 becomes [1, 2]. Remove takes out one element per value: removing 5 once
    // from [5, 5, 7] leaves one 5.
    for (const T& value : values) {
      if (edit == ListEdit::Remove) {
        list->DelItem(this->IndexOf(*list, value));
      } else if (edit == ListEdit::Add || this->IndexOf(*list, value) < 0) {
        list->AddItem(Scalar<T>::New(value));
      }
    }
    return ComputeUnit::Success;
  }
};

template <class T>
struct ExtractFromList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const int64_t index = this->template Read<int64_t>(param, role::INDEX);
    const auto list = this->Target(param);
    // An index out of range writes the default of T, so VALUE never keeps what an earlier step put
    // there. Index 2 in a list of two integers gives 0, which cannot be told from a stored 0.
    param.SetMemory(role::VALUE, index >= 0 && index < list->Count() ? ValueOf(list->GetItem(index)) : T());
    return ComputeUnit::Success;
  }
};

template <class T>
struct IndexInList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const T value = this->template Read<T>(param, role::VALUE);
    // A value that is not in the list gives a negative index. ExtractFromList answers such an
    // index with a default, and SetInList ignores it.
    param.SetMemory(role::INDEX, this->IndexOf(*this->Target(param), value));
    return ComputeUnit::Success;
  }
};

/// The index just past the end appends; any other that is out of range does nothing.
template <class T>
struct SetInList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const int64_t index = this->template Read<int64_t>(param, role::INDEX);
    // Looked up without creating it, so that an index which does nothing leaves no empty list
    // behind.
    const auto existing = param.GetDynamicProperty<List<Scalar<T>>>(this->m_Target);
    const int count = existing ? existing->Count() : 0;
    if (index < 0 || (index > 0 && count == 0)) return ComputeUnit::Success;
    const T value = this->template Read<T>(param, role::VALUE);
    // With three elements, index 2 replaces the last, 3 appends and 4 changes nothing. A missing
    // list counts as empty, so index 0 creates it and adds the first element.
    if (index <= count) this->Target(param)->SetItem(index, value);
    return ComputeUnit::Success;
  }
};

/// "CUHandleValueIntListAdd" is HANDLE_VALUE_INT_LIST_ADD. A type has those members that the schema has.
template <class Unit>
void DeclareMember(Tid target, std::string_view type, std::string_view member) {
  const std::string name = Format("CUHandleValue{0}List{1}", type, member);
  // Members that the schema lacks are skipped without an error, so a misspelt name simply goes
  // undeclared. The names passed in already carry their "ForMemory", hence the false.
  if (CodeOfName(ComputeUnitCode::Numbers(), name)) DeclareOn<Unit>(ComputeUnitCode::Numbers(), target, name, false);
}

template <class T>
void DeclareList(Tid target, std::string_view type) {
  // Both names get the same unit type, as Read finds the value whether it is static or comes from
  // memory.
  for (const std::string_view add : {"Add", "AddForMemory"})
    DeclareMember<EditList<T, ListEdit::Add>>(target, type, add);
  DeclareMember<EditList<T, ListEdit::Add, true>>(target, type, "AddByListForMemory");
  DeclareMember<EditList<T, ListEdit::AddIfNew, true>>(target, type, "AddByListNoRepeatForMemory");
  for (const std::string_view remove : {"Remove", "RemoveForMemory"})
    DeclareMember<EditList<T, ListEdit::Remove>>(target, type, remove);
  DeclareMember<EditList<T, ListEdit::Remove, true>>(target, type, "RemoveByListForMemory");
  DeclareMember<ExtractFromList<T>>(target, type, "Extract");
  for (const std::string_view index : {"Index", "IndexForMemory"}) DeclareMember<IndexInList<T>>(target, type, index);
  for (const std::string_view set : {"Setting", "SettingForMemory"}) DeclareMember<SetInList<T>>(target, type, set);
}

// Integers are called "Int" in these names, though the assertions on the same property say
// "Int64". Clearing a list is declared in map_values.cpp.
ON_LOAD(ListValueUnits) {
  using Target = DynamicPropertyCode;
  DeclareList<bool>(Target::BOOL_ARRAY, "Bool");
  DeclareList<double>(Target::DOUBLE_ARRAY, "Double");
  DeclareList<int64_t>(Target::INT64_ARRAY, "Int");
  DeclareList<std::string>(Target::STRING_ARRAY, "String");
}

}  // namespace
}  // namespace tarnwick
