// Units that keep a list in a property. Most create a missing list, even those that only read it.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

template <class T>
struct ListUnit : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  using Values = List<Scalar<T>>;

  Ref<Values> Target(ComputeUnitParam& param) const { return param.GetOrCreateDynamicProperty<Values>(m_Target); }
  static int IndexOf(const Values& list, const T& value) {
    return list.GetItemIndexWhere([&](const Ref<Scalar<T>>& element) { return ValueOf(element) == value; });
  }
};

enum class ListEdit { Add, AddIfNew, Remove };

/// Applies the edit with one value, or with each value of an array, which must be fed.
template <class T, ListEdit edit, bool byList = false>
struct EditList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const std::vector<T> values = byList ? param.RequireMemory<std::vector<T>>(this->Slot(role::VALUE).id)
                                         : std::vector<T>{this->template Read<T>(param, role::VALUE)};
    const auto list = this->Target(param);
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
    param.SetMemory(this->OutputSlot(role::VALUE),
                    index >= 0 && index < list->Count() ? ValueOf(list->GetItem(index)) : T());
    return ComputeUnit::Success;
  }
};

template <class T>
struct IndexInList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const T value = this->template Read<T>(param, role::VALUE);
    param.SetMemory(this->OutputSlot(role::INDEX), this->IndexOf(*this->Target(param), value));
    return ComputeUnit::Success;
  }
};

/// The index just past the end appends; any other that is out of range does nothing.
template <class T>
struct SetInList : ListUnit<T> {
  using ListUnit<T>::ListUnit;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const int64_t index = this->template Read<int64_t>(param, role::INDEX);
    const auto existing = param.GetDynamicProperty<List<Scalar<T>>>(this->m_Target);
    const int count = existing ? existing->Count() : 0;
    if (index < 0 || (index > 0 && count == 0)) return ComputeUnit::Success;
    const T value = this->template Read<T>(param, role::VALUE);
    if (index <= count) this->Target(param)->SetItem(index, value);
    return ComputeUnit::Success;
  }
};

ON_LOAD(ListValueUnits) {
  using Code = ComputeUnitCode;
  using Target = DynamicPropertyCode;

  DeclareOn<EditList<bool, ListEdit::Add>>(Target::BOOL_ARRAY, "CUHandleValueBoolListAdd",
                                           Code::HANDLE_VALUE_BOOL_LIST_ADD);
  DeclareOn<EditList<bool, ListEdit::Add>>(Target::BOOL_ARRAY, "CUHandleValueBoolListAddForMemory",
                                           Code::HANDLE_VALUE_BOOL_LIST_ADD_FOR_MEMORY);
  DeclareOn<EditList<bool, ListEdit::Add, true>>(Target::BOOL_ARRAY, "CUHandleValueBoolListAddByListForMemory",
                                                 Code::HANDLE_VALUE_BOOL_LIST_ADD_BY_LIST_FOR_MEMORY);
  DeclareOn<EditList<bool, ListEdit::Remove>>(Target::BOOL_ARRAY, "CUHandleValueBoolListRemove",
                                              Code::HANDLE_VALUE_BOOL_LIST_REMOVE);
  DeclareOn<EditList<bool, ListEdit::Remove>>(Target::BOOL_ARRAY, "CUHandleValueBoolListRemoveForMemory",
                                              Code::HANDLE_VALUE_BOOL_LIST_REMOVE_FOR_MEMORY);
  DeclareOn<EditList<bool, ListEdit::Remove, true>>(Target::BOOL_ARRAY, "CUHandleValueBoolListRemoveByListForMemory",
                                                    Code::HANDLE_VALUE_BOOL_LIST_REMOVE_BY_LIST_FOR_MEMORY);
  DeclareOn<ExtractFromList<bool>>(Target::BOOL_ARRAY, "CUHandleValueBoolListExtract",
                                   Code::HANDLE_VALUE_BOOL_LIST_EXTRACT);

  DeclareOn<EditList<double, ListEdit::Add>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListAdd",
                                             Code::HANDLE_VALUE_DOUBLE_LIST_ADD);
  DeclareOn<EditList<double, ListEdit::Add>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListAddForMemory",
                                             Code::HANDLE_VALUE_DOUBLE_LIST_ADD_FOR_MEMORY);
  DeclareOn<EditList<double, ListEdit::Add, true>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListAddByListForMemory",
                                                   Code::HANDLE_VALUE_DOUBLE_LIST_ADD_BY_LIST_FOR_MEMORY);
  DeclareOn<EditList<double, ListEdit::Remove>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListRemove",
                                                Code::HANDLE_VALUE_DOUBLE_LIST_REMOVE);
  DeclareOn<EditList<double, ListEdit::Remove>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListRemoveForMemory",
                                                Code::HANDLE_VALUE_DOUBLE_LIST_REMOVE_FOR_MEMORY);
  DeclareOn<EditList<double, ListEdit::Remove, true>>(Target::DOUBLE_ARRAY,
                                                      "CUHandleValueDoubleListRemoveByListForMemory",
                                                      Code::HANDLE_VALUE_DOUBLE_LIST_REMOVE_BY_LIST_FOR_MEMORY);
  DeclareOn<ExtractFromList<double>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListExtract",
                                     Code::HANDLE_VALUE_DOUBLE_LIST_EXTRACT);

  DeclareOn<EditList<int64_t, ListEdit::Add>>(Target::INT64_ARRAY, "CUHandleValueIntListAdd",
                                              Code::HANDLE_VALUE_INT_LIST_ADD);
  DeclareOn<EditList<int64_t, ListEdit::Add>>(Target::INT64_ARRAY, "CUHandleValueIntListAddForMemory",
                                              Code::HANDLE_VALUE_INT_LIST_ADD_FOR_MEMORY);
  DeclareOn<EditList<int64_t, ListEdit::Add, true>>(Target::INT64_ARRAY, "CUHandleValueIntListAddByListForMemory",
                                                    Code::HANDLE_VALUE_INT_LIST_ADD_BY_LIST_FOR_MEMORY);
  DeclareOn<EditList<int64_t, ListEdit::AddIfNew, true>>(Target::INT64_ARRAY,
                                                         "CUHandleValueIntListAddByListNoRepeatForMemory",
                                                         Code::HANDLE_VALUE_INT_LIST_ADD_BY_LIST_NO_REPEAT_FOR_MEMORY);
  DeclareOn<EditList<int64_t, ListEdit::Remove>>(Target::INT64_ARRAY, "CUHandleValueIntListRemove",
                                                 Code::HANDLE_VALUE_INT_LIST_REMOVE);
  DeclareOn<EditList<int64_t, ListEdit::Remove>>(Target::INT64_ARRAY, "CUHandleValueIntListRemoveForMemory",
                                                 Code::HANDLE_VALUE_INT_LIST_REMOVE_FOR_MEMORY);
  DeclareOn<EditList<int64_t, ListEdit::Remove, true>>(Target::INT64_ARRAY, "CUHandleValueIntListRemoveByListForMemory",
                                                       Code::HANDLE_VALUE_INT_LIST_REMOVE_BY_LIST_FOR_MEMORY);
  DeclareOn<ExtractFromList<int64_t>>(Target::INT64_ARRAY, "CUHandleValueIntListExtract",
                                      Code::HANDLE_VALUE_INT_LIST_EXTRACT);
  DeclareOn<IndexInList<int64_t>>(Target::INT64_ARRAY, "CUHandleValueIntListIndex", Code::HANDLE_VALUE_INT_LIST_INDEX);
  DeclareOn<IndexInList<int64_t>>(Target::INT64_ARRAY, "CUHandleValueIntListIndexForMemory",
                                  Code::HANDLE_VALUE_INT_LIST_INDEX_FOR_MEMORY);
  DeclareOn<SetInList<int64_t>>(Target::INT64_ARRAY, "CUHandleValueIntListSetting",
                                Code::HANDLE_VALUE_INT_LIST_SETTING);
  DeclareOn<SetInList<int64_t>>(Target::INT64_ARRAY, "CUHandleValueIntListSettingForMemory",
                                Code::HANDLE_VALUE_INT_LIST_SETTING_FOR_MEMORY);

  DeclareOn<EditList<std::string, ListEdit::Add>>(Target::STRING_ARRAY, "CUHandleValueStringListAdd",
                                                  Code::HANDLE_VALUE_STRING_LIST_ADD);
  DeclareOn<EditList<std::string, ListEdit::Add>>(Target::STRING_ARRAY, "CUHandleValueStringListAddForMemory",
                                                  Code::HANDLE_VALUE_STRING_LIST_ADD_FOR_MEMORY);
  DeclareOn<EditList<std::string, ListEdit::Add, true>>(Target::STRING_ARRAY,
                                                        "CUHandleValueStringListAddByListForMemory",
                                                        Code::HANDLE_VALUE_STRING_LIST_ADD_BY_LIST_FOR_MEMORY);
  DeclareOn<EditList<std::string, ListEdit::AddIfNew, true>>(
      Target::STRING_ARRAY, "CUHandleValueStringListAddByListNoRepeatForMemory",
      Code::HANDLE_VALUE_STRING_LIST_ADD_BY_LIST_NO_REPEAT_FOR_MEMORY);
  DeclareOn<EditList<std::string, ListEdit::Remove>>(Target::STRING_ARRAY, "CUHandleValueStringListRemove",
                                                     Code::HANDLE_VALUE_STRING_LIST_REMOVE);
  DeclareOn<EditList<std::string, ListEdit::Remove>>(Target::STRING_ARRAY, "CUHandleValueStringListRemoveForMemory",
                                                     Code::HANDLE_VALUE_STRING_LIST_REMOVE_FOR_MEMORY);
  DeclareOn<EditList<std::string, ListEdit::Remove, true>>(Target::STRING_ARRAY,
                                                           "CUHandleValueStringListRemoveByListForMemory",
                                                           Code::HANDLE_VALUE_STRING_LIST_REMOVE_BY_LIST_FOR_MEMORY);
  DeclareOn<ExtractFromList<std::string>>(Target::STRING_ARRAY, "CUHandleValueStringListExtract",
                                          Code::HANDLE_VALUE_STRING_LIST_EXTRACT);
  DeclareOn<IndexInList<std::string>>(Target::STRING_ARRAY, "CUHandleValueStringListIndex",
                                      Code::HANDLE_VALUE_STRING_LIST_INDEX);
  DeclareOn<IndexInList<std::string>>(Target::STRING_ARRAY, "CUHandleValueStringListIndexForMemory",
                                      Code::HANDLE_VALUE_STRING_LIST_INDEX_FOR_MEMORY);
  DeclareOn<SetInList<std::string>>(Target::STRING_ARRAY, "CUHandleValueStringListSetting",
                                    Code::HANDLE_VALUE_STRING_LIST_SETTING);
  DeclareOn<SetInList<std::string>>(Target::STRING_ARRAY, "CUHandleValueStringListSettingForMemory",
                                    Code::HANDLE_VALUE_STRING_LIST_SETTING_FOR_MEMORY);
}

}  // namespace
}  // namespace tarnwick
