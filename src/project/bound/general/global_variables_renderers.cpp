// Renderers that write providers' values into the game-wide variables: scalars, lists and dictionaries. GlobalVariable
// sees each change and keeps or sends it, as the variable's declaration says.
#include "binding/base/data_consumer.h"
#include "binding/renderer/renderer.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "rules/table/settings.schema.h"

namespace project {
namespace {

/// A variable of another class than the renderer writes, or a list without a length: that renderer changes nothing.
class WrongVariable : public Error {
 public:
  using Error::Error;
};

}  // namespace

/// The family's steps. Nothing runs while there is no GlobalVariable; what a leaf cannot write is logged with the
/// leaf's name and changes nothing.
class DRGlobalVariableBase : public DataRenderer {
  REFLECTED(DRGlobalVariableBase);

 public:
  /// Most elements of a list variable: its row of GlobalVariableTable, whose key is the id with bit 63 inverted.
  static int64_t LengthLimit(int64_t id) {
    const auto row = GlobalVariableTable::Get(id ^ std::numeric_limits<int64_t>::min());
    if (!row) throw WrongVariable(Format("The variable {0} has no row of GlobalVariableTable for its length", id));
    return row->length;
  }
  /// None when the variable is not a list.
  static Ptr<ICollectionList> FindList(int64_t id) { return As<ICollectionList>(GlobalVariable::GetVariable(id)); }

 protected:
  int64_t variableId = 0;

  virtual void Write() = 0;

  void OnValueChange() override { Execute(); }
  void Execute() final {
    Guarded([this] { Write(); });
  }

  template <class Step>
  void Guarded(const Step& step) {
    if (!GlobalVariable::Instance()) return;
    try {
      step();
    } catch (const Error& error) {
      Log::Error("{0}[{1}]：{2}", GetTypeInfo().Name(), BaseUtility::GetPath(Owner()), error.what());
    }
  }

  template <class Collection>
  Ref<Collection> Require(int64_t id) const {
    const Ref<Object> variable = GlobalVariable::GetVariable(id);
    if (!variable) throw WrongVariable(Format("There is no variable {0}", id));
    const Ref<Collection> typed = As<Collection>(variable);
    if (!typed) throw WrongVariable(Format("全局变量[{0}]是{1}", id, variable->GetTypeInfo().FullName()));
    return typed;
  }

  static Any KeyOf(const ICollectionDictionary& map, const Ref<Object>& key) {
    if (!key) throw WrongVariable("没有键");
    return map.KeyType().Kind() == TypeKind::Pointer ? Any(key) : key->GetValue();
  }

  /// A copy of the provider's object: a stored item that was that object would change with the provider.
  static Ref<Object> Fresh(Ptr<Object> value) {
    if (!value) throw WrongVariable("没有值");
    const Ref<Object> copy = Cast<Object>(value->GetTypeInfo().Create());
    copy->Assign(value);
    return copy;
  }

  /// The variable keeps its own object and takes the value.
  static void Copy(int64_t id, Ptr<Object> value) {
    if (const Ref<Object> variable = GlobalVariable::GetVariable(id)) BaseUtility::SetValue(variable, value);
  }
};
DESCRIBE(DRGlobalVariableBase, "Project.Tarnwick.DataRenderer").Field(FIELD(variableId), GlobalVariableIdAttribute{});

/// A leaf with a value to write, of any class.
class DRGlobalVariableOfValue : public WithSourceType<DRGlobalVariableBase, Object> {
  REFLECTED(DRGlobalVariableOfValue);

 protected:
  Input<> dataProvider;

  void Initialize() override { Watch(dataProvider); }
};
DESCRIBE(DRGlobalVariableOfValue, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

class DRGlobalVariableSync : public DRGlobalVariableOfValue {
  REFLECTED(DRGlobalVariableSync);
  void Write() override { Copy(variableId, dataProvider.Value()); }
};
DESCRIBE(DRGlobalVariableSync, "Project.Tarnwick.DataRenderer");

/// Writes only while the state is true; a change of the state alone writes nothing.
class DRGlobalVariableSyncByState : public DRGlobalVariableOfValue {
  REFLECTED(DRGlobalVariableSyncByState);

  Input<Boolean> stateDataProvider;

  void Write() override {
    if (*stateDataProvider) Copy(variableId, dataProvider.Value());
  }
};
DESCRIBE(DRGlobalVariableSyncByState, "Project.Tarnwick.DataRenderer").Relied(FIELD(stateDataProvider));

class DRGlobalVariableSyncForDynamicId : public DRGlobalVariableOfValue {
  REFLECTED(DRGlobalVariableSyncForDynamicId);

  Input<Int64> dpVariableId;

  void Initialize() override { Watch(dataProvider, dpVariableId); }
  void Write() override { Copy(*dpVariableId, dataProvider.Value()); }
};
DESCRIBE(DRGlobalVariableSyncForDynamicId, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpVariableId));

/// Keeps a list variable a copy of the source list, within the variable's length.
class DRGlobalVariableSyncForList : public DRGlobalVariableBase {
  REFLECTED(DRGlobalVariableSyncForList);

 public:
  /// Nothing for a variable that is not a list.
  static void Set(int64_t id, Ptr<ICollectionList> source) {
    const Ptr<ICollectionList> list = FindList(id);
    if (!list) return;
    const int64_t limit = LengthLimit(id);
    list->Clear();
    int index = 0;
    for (const Ref<Object>& item : *source) {
      if (index >= limit) break;
      list->SetItem(index++, item);
    }
  }

 private:
  Input<ICollectionList> dpSourceList;

  void Initialize() override {
    Watch(dpSourceList);
    WatchItems(dpSourceList.Provider());
  }
  void Write() override { Set(variableId, dpSourceList.Value()); }

  void OnEachItemAdd(const ItemEvent& item) override {
    Guarded([&] { MirrorAdd(item); });
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    Guarded([&] { MirrorDelete(item); });
  }

  void MirrorAdd(const ItemEvent& item) {
    const Ptr<ICollectionList> list = FindList(variableId);
    if (!list) return;
    const int index = item.key.Get<int32_t>();
    if (index < LengthLimit(variableId)) list->SetItem(index, item.Element());
  }
  void MirrorDelete(const ItemEvent& item) {
    const Ptr<ICollectionList> list = FindList(variableId);
    const int index = item.key.Get<int32_t>();
    if (list && index < list->Count()) list->DelItem(index);
  }
};
DESCRIBE(DRGlobalVariableSyncForList, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpSourceList));

class DRGlobalVariableSyncForMap : public WithSourceType<DRGlobalVariableBase, Object> {
  REFLECTED(DRGlobalVariableSyncForMap);

  Input<> keyDataProvider;
  Input<> valueDataProvider;

  void Write() override {
    const Ref<ICollectionDictionary> map = Require<ICollectionDictionary>(variableId);
    map->SetItem(KeyOf(*map, keyDataProvider.Value()), Fresh(valueDataProvider.Value()));
  }
};
DESCRIBE(DRGlobalVariableSyncForMap, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(keyDataProvider), DataProviderBySourceDataTypeAttribute{})
    .Relied(FIELD(valueDataProvider));

/// Appends a value that the list lacks; a full list gives up its last item for it.
class DRGlobalVariableAddItemForList : public DRGlobalVariableOfValue {
  REFLECTED(DRGlobalVariableAddItemForList);

  void Write() override {
    const Ref<ICollectionList> list = Require<ICollectionList>(variableId);
    const Ptr<Object> value = dataProvider.Value();
    const int64_t limit = LengthLimit(variableId);
    if (list->GetItemIndex(value) >= 0) return;
    while (list->Count() > 0 && list->Count() >= limit) list->DelItem(list->Count() - 1);
    list->SetItem(list->Count(), Fresh(value));
  }
};
DESCRIBE(DRGlobalVariableAddItemForList, "Project.Tarnwick.DataRenderer");

class DRGlobalVariableDeleteItemForList : public DRGlobalVariableOfValue {
  REFLECTED(DRGlobalVariableDeleteItemForList);

  void Write() override {
    const Ref<ICollectionList> list = Require<ICollectionList>(variableId);
    if (const int index = list->GetItemIndex(dataProvider.Value()); index >= 0) list->DelItem(index);
  }
};
DESCRIBE(DRGlobalVariableDeleteItemForList, "Project.Tarnwick.DataRenderer");

class DRGlobalVariableDeleteForMap : public WithSourceType<DRGlobalVariableBase, Object> {
  REFLECTED(DRGlobalVariableDeleteForMap);

  Input<> keyDataProvider;

  void Write() override {
    const Ref<ICollectionDictionary> map = Require<ICollectionDictionary>(variableId);
    map->DelItem(KeyOf(*map, keyDataProvider.Value()));
  }
};
DESCRIBE(DRGlobalVariableDeleteForMap, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(keyDataProvider), DataProviderBySourceDataTypeAttribute{});

class DRGlobalVariableClearForList : public DRGlobalVariableBase {
  REFLECTED(DRGlobalVariableClearForList);
  void Write() override { Require<ICollectionList>(variableId)->Clear(); }
};
DESCRIBE(DRGlobalVariableClearForList, "Project.Tarnwick.DataRenderer");

class DRGlobalVariableClearForMap : public DRGlobalVariableBase {
  REFLECTED(DRGlobalVariableClearForMap);
  void Write() override { Require<ICollectionDictionary>(variableId)->Clear(); }
};
DESCRIBE(DRGlobalVariableClearForMap, "Project.Tarnwick.DataRenderer");

}  // namespace project
