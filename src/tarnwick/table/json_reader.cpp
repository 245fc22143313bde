/*
 * Turns JSON text into typed values in storage that the DecodedTable hands out. simdjson parses
 * the whole text into a tree, which Read then walks side by side with the ColumnType, coming back
 * to itself through ReadColumns, ReadArray and ReadMap for nested types. Values are written
 * through raw pointers, so a pointer and the type passed with it must belong together. A value
 * that does not fit is thrown as a TableError from any depth, and ReadRows adds the row and column
 * on its way out.
 */
#include "tarnwick/table/json_reader.h"

#include <simdjson.h>

#include "base/text/text.h"
#include "tarnwick/table/rows.h"

namespace tarnwick {

class JsonReader::Parser {
 public:
  using Element = simdjson::dom::element;
  using Kind = ColumnType::Kind;

  explicit Parser(DecodedTable& table) : m_Table(table) {}

  /// Valid until this thread's next call. The parser's own limit on nesting bounds our recursion.
  static Element Parse(std::string_view text) {
    // Its buffers are several times the size of the text, so a thread keeps them from one table to the next.
    thread_local simdjson::dom::parser parser;
    Element root;
    if (auto error = parser.parse(text.data(), text.size()).get(root)) {
      throw TableError(simdjson::error_message(error));
    }
    return root;
  }

  void ReadRows(Element root, const ColumnType& rowType) {
    auto rows = As<simdjson::dom::object>(root, rowType);
    m_Table.Reserve(rows.size());
    for (auto [key, row] : rows) {
      // The first bad row ends the read; rows added before it stay in the table.
      try {
        Read(row, rowType, m_Table.AddRow(key, rowType));
      } catch (const TableError& error) {
        throw TableError(Format("row {0}, column {1}: {2}", key, m_ColumnName, error.what()));
      }
    }
  }

  void Read(Element json, const ColumnType& type, void* value) {
    // Holds at every depth: in [1, null, 3] the middle element keeps its slot and whatever
    // NewValues put there.
    if (json.is_null()) return;
    switch (type.kind) {
      case Kind::Bool:
        return Store(value, As<bool>(json, type));
      case Kind::Int32:
      case Kind::Enum:
        return Store(value, AsInt32(json, type));
      case Kind::Int64:
        return Store(value, AsInt64(json, type));
      case Kind::Float:
        // simdjson also gives integers as double, so 3 reads like 3.0.
        return Store(value, static_cast<float>(As<double>(json, type)));
      case Kind::Double:
        return Store(value, As<double>(json, type));
      case Kind::String:
        static_cast<std::string*>(value)->assign(As<std::string_view>(json, type));
        return;
      case Kind::Color:
      case Kind::Vec2:
      case Kind::Vec2i:
      case Kind::Record:
        return ReadColumns(As<simdjson::dom::object>(json, type), type, value);
      case Kind::Array:
        // TableArray and TableMap hold nothing but a RawArray, so the column can be filled without
        // knowing its element type.
        return Store(value, ReadArray(As<simdjson::dom::array>(json, type), *type.element));
      case Kind::Map:
        return Store(value, ReadMap(As<simdjson::dom::object>(json, type), type));
    }
  }

 private:
  // T decides how many bytes are written, so it must match the column: an int64_t stored to an
  // Int32 would overwrite the four bytes after it.
  template <class T>
  static void Store(void* value, T content) {
    *static_cast<T*>(value) = content;
  }

  [[noreturn]] static void ThrowNotOfType(const ColumnType& type) {
    throw TableError(Format("the value is no {0}", type.name));
  }

  template <class T>
  static T As(Element json, const ColumnType& type) {
    T value;
    if (json.get(value)) ThrowNotOfType(type);
    return value;
  }

  /// Spreadsheets export whole numbers as "3.0". From 2^53 on, a real may stand for more than one of them.
  static int64_t AsInt64(Element json, const ColumnType& type) {
    if (json.type() != simdjson::dom::element_type::DOUBLE) return As<int64_t>(json, type);
    double real = As<double>(json, type);
    // 3.0 passes and 3.5 does not. The bound also keeps the cast below within int64_t.
    if (real != std::trunc(real) || std::abs(real) >= 0x1p53) ThrowNotOfType(type);
    return static_cast<int64_t>(real);
  }

  static int32_t AsInt32(Element json, const ColumnType& type) {
    // An enum comes as a member's name or as a number. An unknown name falls through to AsInt64,
    // which refuses strings.
    const NamedNumber* member = json.is_string() ? FindNamed(type.members, As<std::string_view>(json, type)) : nullptr;
    int64_t number = member ? member->value : AsInt64(json, type);
    if (!std::in_range<int32_t>(number)) ThrowNotOfType(type);
    return static_cast<int32_t>(number);
  }

  /// The parser's own count stops at 24 bits.
  template <class Items>
  static size_t CountOf(Items items) {
    // The count sticks at 0xFFFFFF, so that value may mean more; 16777214 is the most that is
    // accepted.
    if (items.size() < 0xFFFFFF) return items.size();
    throw TableError("too many elements");
  }

  void ReadColumns(simdjson::dom::object json, const ColumnType& type, void* record) {
    const TableColumn* expected = type.columns.data();
    const TableColumn* end = expected + type.columns.size();
    for (auto [name, value] : json) {
      // Columns in declared order match without a search. For columns a, b, c and keys a, c, b,
      // the first matches at once, c is searched and moves `expected` to the end, and b is
      // searched too. Unknown names are skipped, and a repeated name is read again over the
      // earlier value.
      const TableColumn* column = expected != end && expected->name == name ? expected : type.FindColumn(name);
      if (!column) continue;
      m_ColumnName = column->name;
      Read(value, *column->type, column->In(record));
      expected = column + 1;
    }
  }

  RawArray ReadArray(simdjson::dom::array json, const ColumnType& elementType) {
    size_t count = CountOf(json);
    auto* elements = static_cast<std::byte*>(m_Table.NewValues(elementType, count));
    for (std::byte* next = elements; Element element : json) {
      Read(element, elementType, next);
      // The element type is known only at run time, so the step is its size in bytes.
      next += elementType.size;
    }
    return {elements, count};
  }

  RawArray ReadMap(simdjson::dom::object json, const ColumnType& type) {
    size_t count = CountOf(json);
    auto* entries = static_cast<std::byte*>(m_Table.NewEntries(type, count));
    for (std::byte* next = entries; auto [key, value] : json) {
      // JSON keys are always strings, so a numeric key is parsed from its text. Repeated keys stay
      // separate entries, of which TableMap::Find returns the first.
      if (type.key->kind == Kind::String) {
        reinterpret_cast<std::string*>(next)->assign(key);
      } else if (std::optional<int64_t> number = ParseInt64(key)) {
        Store(next, *number);
      } else {
        ThrowNotOfType(type);
      }
      // Must match the layout of TableMap::Entry, where `second` follows `first`.
      Read(value, *type.element, next + type.key->size);
      next += type.EntrySize();
    }
    return {entries, count};
  }

  DecodedTable& m_Table;
  /// The column entered last, for messages.
  std::string_view m_ColumnName = "-";
};

JsonReader::JsonReader(DecodedTable& table) : m_Parser(std::make_unique<Parser>(table)) {}
JsonReader::~JsonReader() = default;

void JsonReader::ReadRows(std::string_view text, const ColumnType& rowType) {
  m_Parser->ReadRows(Parser::Parse(text), rowType);
}

void JsonReader::ReadValue(std::string_view text, const ColumnType& type, void* value) {
  // Errors leave here without a row or column.
  m_Parser->Read(Parser::Parse(text), type, value);
}

}  // namespace tarnwick
