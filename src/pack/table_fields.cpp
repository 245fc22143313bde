/*
 * Checks what the annotated fields in a content file's JSON name: tables, columns, rows, assets,
 * variables and localized texts. Walk finds the components and typed nodes, Fields pairs the
 * written values with the fields of their class, and CheckField goes down into records or tests a
 * single value. The record that holds a value travels along as `owner`, because some annotations
 * are read together with a neighbouring field. Fail throws, so the first mistake it reports ends
 * the walk.
 */
#include "pack/table_fields.h"

#include "binding/base/attributes.h"
#include "engine/assets/field_reader.h"
#include "engine/scene/component.h"
#include "orvanta/drawer/attributes.h"
#include "rules/table/container.schema.h"
#include "rules/table/table_value.h"
#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/table_labels.h"

namespace pack {
namespace {

class TableFieldCheck {
 public:
  // Only in .tree and .abilities files does a `$type` choose a class; elsewhere Walk treats it as
  // an ordinary member.
  TableFieldCheck(const Path& file, const ContentLookup& content)
      : m_File(file), m_Content(content), m_Typed(file.extension() == ".tree" || file.extension() == ".abilities") {}

  /// Every object below `value` that holds components, and in a tree or an abilities file every task or node that
  /// says its class.
  void Walk(const Json& value) {
    if (value.IsArray()) {
      for (const Json& item : value.Items()) Walk(item);
    }
    if (!value.IsObject()) return;
    // The members are still walked after this, so that nodes nested inside a typed one are checked
    // by their own class.
    if (const Json* type = m_Typed ? value.Find("$type") : nullptr; type && type->IsString()) Typed(*type, value);
    for (const auto& [key, member] : value.Members()) {
      // The fields of a component are not walked further; Fields goes into them by type. A
      // `components` that is no object is walked like other members.
      if (key == "components" && member.IsObject()) {
        for (const auto& [name, fields] : member.Members()) Component(name, fields);
      } else {
        Walk(member);
      }
    }
  }

 private:
  /// A task or a node, by the class that it names; one of no known class is the reader's to refuse.
  void Typed(const Json& name, const Json& fields) {
    const TypeInfo* type = TypeRegistry::Find(name.String());
    if (!type) {
      const std::vector<const TypeInfo*> types = TypeRegistry::FindBySuffix(name.String());
      // A short name counts only if exactly one class ends in it; with none or several the object
      // is left unchecked here.
      if (types.size() != 1) return;
      type = types.front();
    }
    Fields(*type, fields, std::string(type->Name()), "");
  }

  void Component(const std::string& written, const Json& fields) {
    // What follows a '#' is no part of the class name: "Door#2" is looked up as "Door".
    const std::string name(SplitOnce(written, '#').first);
    const TypeInfo* type = nullptr;
    try {
      type = &FindClass(name, TypeOf<engine::Component>());
    } catch (const ContentError&) {
      // FindClass throws for a name it cannot resolve; swallowing that skips this component and
      // lets the walk go on to the next.
      return;
    }
    if (fields.IsObject()) Fields(*type, fields, name, "");
  }

  /// `way` leads from the component to the field, as a mistake in reading it would say.
  void Fields(const TypeInfo& type, const Json& written, const std::string& component, const std::string& way) {
    // Builds the path for messages as it descends: field `Table` in the second item of `Items`
    // becomes "Items[1].Table".
    const auto check = [&](const FieldInfo& field, const Json& value) {
      const std::string at = way.empty() ? std::string(field.name) : Format("{0}.{1}", way, field.name);
      CheckField(field, value, written, type, component, at);
    };
    if (written.IsObject()) {
      for (const auto& [name, value] : written.Members()) {
        if (const FieldInfo* field = type.FindField(name)) check(*field, value);
      }
    } else if (written.IsArray() && type.Kind() == TypeKind::Record) {
      // A record may be written as the list of its fields' values.
      const std::span<const FieldInfo> fields = type.OwnFields();
      // Values pair with fields by position, so the order of OwnFields matters here; the shorter
      // of the two lists ends the pairing.
      for (size_t i = 0; i < written.Items().size() && i < fields.size(); ++i) check(fields[i], written.Items()[i]);
    }
  }

  void CheckField(const FieldInfo& field, const Json& value, const Json& owner, const TypeInfo& ownerType,
                  const std::string& component, const std::string& way) {
    const TypeInfo& type = field.Type();
    // Lists of records are taken apart item by item. Other lists go whole to CheckNamed, which
    // looks at their items itself.
    if (type.Kind() == TypeKind::Array && value.IsArray() && type.Element().Kind() == TypeKind::Record) {
      for (size_t i = 0; i < value.Items().size(); ++i) {
        Fields(type.Element(), value.Items()[i], component, Format("{0}[{1}]", way, i));
      }
      return;
    }
    // A record recurses with itself as the new owner, so neighbours are sought within it and not
    // in the record around it.
    if (type.Kind() == TypeKind::Record && (value.IsObject() || value.IsArray())) {
      return Fields(type, value, component, way);
    }
    CheckNamed(field, value, owner, ownerType, component, way);
    if (!value.IsString()) return;
    if (field.annotations.Find<TableAttribute>() && !FindGameTable(value.String())) {
      Fail(value, component, way, Format("there is no table \"{0}\"", value.String()));
    }
    const auto* column = field.annotations.Find<TableFieldAttribute>();
    // The table's name stands in a neighbouring field of the same owner. If that names no known
    // table, the column cannot be judged and passes here.
    const ConfigTable* table = column ? FindGameTable(SiblingText(owner, ownerType, column->FieldName)) : nullptr;
    if (table && !table->RowType().FindColumn(value.String())) {
      std::vector<std::string_view> names;
      for (const TableColumn& each : table->RowType().columns) names.push_back(each.name);
      Fail(value, component, way,
           Format("{0} has no column \"{1}\"{2}", table->Name(), value.String(), NearestNames(value.String(), names)));
    }
  }

  /// What the field's annotations say that it names: an asset, a flow or an entity, or a text that its providers
  /// fill.
  void CheckNamed(const FieldInfo& field, const Json& value, const Json& owner, const TypeInfo& ownerType,
                  const std::string& component, const std::string& way) const {
    const bool byPath = field.annotations.Find<AssetPathDrawerAttribute>();
    if (byPath || field.annotations.Find<AssetNameDrawerAttribute>()) {
      // A single value is viewed as a list of one, so both ways of writing share the loop. Empty
      // names pass as no asset.
      for (const Json& name : value.IsArray() ? value.Items() : std::span<const Json>(&value, 1)) {
        if (!name.IsString() || name.String().empty()) continue;
        if (const auto missing = m_Content.MissingAsset(name.String(), byPath)) {
          Fail(name, component, way, Format("there is no asset \"{0}\"{1}", name.String(), *missing));
        }
      }
    }
    // Takes a number, or a string that the lookup can turn into one. Zero and negative numbers
    // pass without a lookup.
    const auto rowOf = [&](std::string_view table, std::string_view what) {
      const std::optional<int64_t> tid = value.IsInteger()  ? std::optional(value.Int64())
                                         : value.IsString() ? m_Content.Number(value.String())
                                                            : std::nullopt;
      if (tid && *tid > 0 && !m_Content.HasRow(table, *tid)) {
        Fail(value, component, way, Format("there is no {0} {1}: {2} has no row {1}", what, *tid, table));
      }
    };
    if (field.annotations.Find<EntityFlowTidAttribute>()) rowOf(EntityFlowTable::s_Table.Name(), "flow");
    // With the template's state on, the number is a template's, which the entity's flows are looked up by.
    const auto* inEntity = field.annotations.Find<ComputeUnitFlowInEntityAttribute>();
    const Json* byTemplate = inEntity ? Sibling(owner, ownerType, inEntity->TemplateStateFieldName) : nullptr;
    // The flow is checked unless the neighbouring field is written as true; a missing one counts
    // as false.
    if (inEntity && !(byTemplate && byTemplate->IsBool() && byTemplate->Bool())) {
      rowOf(EntityFlowTable::s_Table.Name(), "flow");
    }
    if (field.annotations.Find<EntityTidAttribute>()) rowOf(EntityTable::s_Table.Name(), "entity");
    CheckRows(field, value, component, way);
    if (field.annotations.Find<GlobalVariableIdAttribute>() && value.IsInteger() && value.Int64() != 0 &&
        !m_Content.HasGlobalVariable(value.Int64())) {
      Fail(value, component, way,
           Format("names the variable {0}, which no GlobalVariableAsset declares", value.Int64()));
    }
    if (const auto* text = field.annotations.Find<LocalizeTextAttribute>(); text && value.IsInteger()) {
      const Json* values = Sibling(owner, ownerType, text->FieldName);
      // The count is that of the items written in the neighbouring list: two items give 2, and a
      // missing list gives 0, which is still checked against the text.
      const size_t count = values && values->IsArray() ? values->Items().size() : 0;
      m_Content.CheckPlaceholders(
          value.Int64(), count,
          Format("{0}:{1}: {2} gives it {3} in {4}", m_File, value.Line(), component, count, text->FieldName));
    }
  }

  /// The rows that a field names by their tids, alone or in a list: of the table that RowOf declares, of the
  /// containers, or of what an older annotation calls by its label, which the schemas give. One check for a field
  /// however many of those it carries.
  void CheckRows(const FieldInfo& field, const Json& value, const std::string& component,
                 const std::string& way) const {
    std::vector<TableLabel> rows;
    // The order decides: RowOf wins over the container annotation, and that over the label, so a
    // field carrying several is held to the first only.
    if (const auto* row = field.annotations.Find<RowOf>()) {
      rows.push_back({{}, row->table});
    } else if (field.annotations.Find<ResourceContainerTidAttribute>()) {
      rows.push_back({{}, ResourceContainerTable::s_Table.Name()});
    } else if (const auto* excel = field.annotations.Find<ExcelTidAttribute>()) {
      rows = FindTableLabel(excel->ExcelNameOrFieldName);
      if (rows.empty()) {
        Fail(value, component, way,
             Format("it names rows of \"{0}\", and no table has that label", excel->ExcelNameOrFieldName));
      }
    }
    if (rows.empty()) return;
    for (const Json& each : value.IsArray() ? value.Items() : std::span<const Json>(&value, 1)) {
      const std::optional<int64_t> tid = each.IsInteger()  ? std::optional(each.Int64())
                                         : each.IsString() ? m_Content.Number(each.String())
                                                           : std::nullopt;
      // One match among the rows is enough. Only 0 means no row here; unlike in `rowOf`, a
      // negative number is looked up too.
      if (!tid || *tid == 0 || std::ranges::any_of(rows, [&](const TableLabel& of) { return Holds(of, *tid); })) {
        continue;
      }
      // The same code class may come from more than one library's schema.
      std::vector<std::string> names;
      for (const TableLabel& of : rows) {
        std::string name = Format(of.codes ? "{0}" : "row of {0}", of.name);
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
      }
      Fail(each, component, way, Format("names {0}, which is no {1}", *tid, Join(names, " nor ")));
    }
  }

  // For a label of codes the number must equal a constant of a class with that name. The search
  // goes on past a class without it, since another of the same name may hold it.
  bool Holds(const TableLabel& of, int64_t tid) const {
    if (!of.codes) return m_Content.HasRow(of.name, tid);
    for (const CodeClass* codes : CodeClass::All()) {
      if (codes->name != of.name) continue;
      if (std::ranges::any_of(codes->constants, [&](const NamedNumber& each) { return each.value == tid; })) {
        return true;
      }
    }
    return false;
  }

  /// What the record holds in its field `name`, whichever way it is written.
  static const Json* Sibling(const Json& owner, const TypeInfo& ownerType, std::string_view name) {
    // A record written as a list has no names in it, so the field's position in OwnFields finds
    // the value. The result points into `owner`, and is null when the field is not written.
    const Json* found = nullptr;
    if (owner.IsObject()) {
      found = owner.Find(name);
    } else if (owner.IsArray()) {
      const std::span<const FieldInfo> fields = ownerType.OwnFields();
      for (size_t i = 0; i < fields.size() && i < owner.Items().size(); ++i) {
        if (fields[i].name == name) found = &owner.Items()[i];
      }
    }
    return found;
  }

  static std::string SiblingText(const Json& owner, const TypeInfo& ownerType, std::string_view name) {
    const Json* found = Sibling(owner, ownerType, name);
    return found && found->IsString() ? found->String() : std::string();
  }

  // The line reported is that of `value`, so callers pass the item at fault and not the list
  // around it.
  [[noreturn]] void Fail(const Json& value, const std::string& component, const std::string& way,
                         const std::string& reason) const {
    throw ContentError(Format("{0}:{1}: {2}: field {3}: {4}", m_File, value.Line(), component, way, reason));
  }

  // Both references are borrowed from the caller, so the checker must not outlive the file path
  // and the lookup.
  const Path& m_File;
  const ContentLookup& m_Content;
  const bool m_Typed;
};

}  // namespace

void CheckTableFields(const Path& file, const Json& root, const ContentLookup& content) {
  TableFieldCheck(file, content).Walk(root);
}

}  // namespace pack
