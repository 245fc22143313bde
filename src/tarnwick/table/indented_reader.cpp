#include "tarnwick/table/indented_reader.h"

#include <charconv>
#include <cstring>

#include "base/system/log.h"
#include "base/text/text.h"
#include "tarnwick/table/json_reader.h"
#include "tarnwick/table/rows.h"

namespace tarnwick {
namespace {

/// A cursor over a text's lines. Only a line feed ends a line.
class IndentedLines {
 public:
  struct Line {
    /// Without the line feed.
    std::string_view text;
    size_t indentation;
    /// False for what follows the final line feed: that is always a simple value.
    bool terminated;

    std::string_view Trimmed() const {
      std::string_view content = text.substr(indentation);
      auto isPlain = [](char c) { return c > ' ' && c <= '~'; };
      return content.empty() || (isPlain(content.front()) && isPlain(content.back())) ? content : Trim(content);
    }
    bool HasComma() const { return text.find(',') != text.npos; }
  };

  explicit IndentedLines(std::string_view text) : m_Rest(text) {}

  bool AtEnd() const { return m_Rest.empty(); }
  std::string_view Rest() const { return m_Rest; }
  size_t NextIndentation() const {
    size_t spaces = 0;
    while (spaces < m_Rest.size() && m_Rest[spaces] == ' ') ++spaces;
    return spaces;
  }

  Line Take() {
    size_t end = m_Rest.find('\n');
    Line line{m_Rest.substr(0, end), NextIndentation(), end != m_Rest.npos};
    m_Rest.remove_prefix(line.text.size() + line.terminated);
    return line;
  }

  /// Takes the rest of the block that `opening` began, and its closing line: the next of the same indentation without
  /// a comma. Returns the block from its opening line up to the line feed before the closing one.
  std::string_view TakeBlock(const Line& opening) {
    const char* end = opening.text.end();
    while (!AtEnd()) {
      Line line = Take();
      if (!line.terminated || (line.indentation == opening.indentation && !line.HasComma())) break;
      end = line.text.end();
    }
    return {opening.text.begin(), end};
  }

 private:
  std::string_view m_Rest;
};

/// Cuts a block before each line of the given indentation; what precedes the first is dropped. The search passes over
/// one shallower line, the one that opens the block, and gives up at a second.
std::vector<std::string_view> CutIntoElements(std::string_view block, size_t indentation) {
  std::vector<std::string_view> elements;
  int shallowerLines = 0;
  for (IndentedLines lines(block); !lines.AtEnd();) {
    IndentedLines::Line line = lines.Take();
    if (!line.terminated || (line.indentation < indentation && ++shallowerLines == 2)) break;
    if (line.indentation != indentation) continue;
    if (!elements.empty()) elements.back() = {elements.back().begin(), line.text.begin()};
    elements.emplace_back(line.text.begin(), block.end());
  }
  return elements;
}

/// JSON's spelling of a number: an optional minus, a whole part without leading zeros, then an optional fraction and
/// exponent. `whole` tells whether it has the whole part alone.
bool IsJsonNumber(std::string_view text, bool& whole) {
  size_t at = text.starts_with('-');
  auto skipDigits = [&] {
    size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at > start;
  };
  size_t first = at;
  if (!skipDigits() || (text[first] == '0' && at - first > 1)) return false;
  whole = at == text.size();
  if (at < text.size() && text[at] == '.' && (++at, !skipDigits())) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!skipDigits()) return false;
  }
  return at == text.size();
}

/// The whole text, as a number of that type.
template <class T>
bool ReadNumber(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

/// A whole number as JSON spells it, that an integer column of that kind holds.
bool ReadJsonInteger(std::string_view text, ColumnType::Kind kind, int64_t& value) {
  bool whole = false;
  if (!IsJsonNumber(text, whole) || !whole || !ReadNumber(text, value)) return false;
  return kind == ColumnType::Kind::Int64 || std::in_range<int32_t>(value);
}

bool IsIntegerKind(ColumnType::Kind kind) {
  return kind == ColumnType::Kind::Int64 || kind == ColumnType::Kind::Int32 || kind == ColumnType::Kind::Enum;
}

void StoreInteger(ColumnType::Kind kind, int64_t number, void* value) {
  if (kind == ColumnType::Kind::Int64) {
    *static_cast<int64_t*>(value) = number;
  } else {
    *static_cast<int32_t*>(value) = static_cast<int32_t>(number);
  }
}

/// A text of printable ASCII without escapes reads as it stands.
std::optional<std::string_view> PlainString(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string_view content = text.substr(1, text.size() - 2);
  auto isPlain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  return std::ranges::all_of(content, isPlain) ? std::optional(content) : std::nullopt;
}

/// Arrays are shared, not copied: nothing changes them.
void CopyColumnValue(const ColumnType& type, const void* from, void* to) {
  if (type.kind == ColumnType::Kind::String) {
    *static_cast<std::string*>(to) = *static_cast<const std::string*>(from);
  } else if (type.kind == ColumnType::Kind::Record) {
    for (const TableColumn& column : type.columns) CopyColumnValue(*column.type, column.In(from), column.In(to));
  } else {
    std::memmove(to, from, type.size);
  }
}

class IndentedReader {
 public:
  using Kind = ColumnType::Kind;

  IndentedReader(std::string_view text, DecodedTable& table) : m_Text(text), m_Table(table), m_Json(table) {}

  void Read(const ColumnType& rowType) {
    m_RowType = &rowType;
    try {
      std::string_view body = ReadHeader();
      ReadRecords(body, rowType, /*indentation=*/0, /*depth=*/0,
                  [&](std::string_view key) { return m_Table.AddRow(key, rowType); });
    } catch (const TableError& error) {
      throw TableError(Format("line {0}: {1}", std::count(m_Text.begin(), m_Position, '\n') + 1, error.what()));
    }
  }

 private:
  static constexpr size_t kMaxDepth = 200;

  /// A name of a header line, looked up in the class of that line.
  struct Field {
    /// Null when the class has no such column.
    const TableColumn* column;
    /// What a ditto mark repeats: where this column was last read, at any depth.
    const void** lastValue;
    /// The class of the header line, when the records read with it are of another: its columns cannot be set on them.
    const ColumnType* foreignOwner = nullptr;
  };

  /// The first line, and every further one that has a comma, names the columns of one depth. Returns the body.
  std::string_view ReadHeader() {
    for (IndentedLines lines(m_Text);;) {
      std::string_view body = lines.Rest();
      IndentedLines::Line line = lines.Take();
      if (!m_Header.empty() && !line.HasComma()) return body;
      m_Header.push_back(Split(line.text, ','));
      // A header line without a line feed is the text's last: the body is empty.
      if (!line.terminated) return {};
    }
  }

  /// Only the two logic tables give their deeper header lines classes of their own: every other table names the
  /// columns of all its header lines on its row class, so that what it nests is read only from the JSON form.
  static const ColumnType& LineClass(const ColumnType& rowType, size_t headerLine) {
    static constexpr std::pair<std::string_view, std::string_view> kNested[] = {
        {"EntityTable", "EntityTable.Entity"},
        {"EntityFlowTable", "EntityFlowTable.Flow"},
        {"EntityFlowTable.Flow", "EntityFlowTable.ComputeUnit"}};
    const ColumnType* lineClass = &rowType;
    for (size_t line = 1; line <= headerLine; ++line) {
      const auto nested =
          std::ranges::find(kNested, lineClass->name, &std::pair<std::string_view, std::string_view>::first);
      if (nested == std::end(kNested)) break;
      const ColumnType* found = NestedRecord(*lineClass, nested->second);
      if (!found) break;
      lineClass = found;
    }
    return *lineClass;
  }

  /// The record of that name among the elements of a record's columns.
  static const ColumnType* NestedRecord(const ColumnType& owner, std::string_view name) {
    for (const TableColumn& column : owner.columns) {
      const ColumnType* type = column.type;
      while (type->kind == Kind::Array) type = type->element;
      if (type->kind == Kind::Record && type->name == name) return type;
    }
    return nullptr;
  }

  /// Depths beyond the header use its last line.
  const std::vector<Field>& FieldsAt(size_t depth, const ColumnType& type) {
    size_t headerLine = std::min(depth, m_Header.size() - 1);
    auto [fields, isNew] = m_Fields.try_emplace({headerLine, &type});
    if (!isNew) return fields->second;
    const ColumnType& lineClass = LineClass(*m_RowType, headerLine);
    for (const std::string& name : m_Header[headerLine]) {
      const TableColumn* column = lineClass.FindColumn(Trim(name));
      fields->second.push_back({column, &m_LastValues[column], &lineClass == &type ? nullptr : &lineClass});
    }
    return fields->second;
  }

  static void RequireOwnColumn(const Field& field, const ColumnType& recordType) {
    if (field.foreignOwner) {
      throw TableError(
          Format("{0} is a column of {1}, not of {2}", field.column->name, field.foreignOwner->name, recordType.name));
    }
  }

  /// A line of the given indentation is a key, for which `recordAt` gives the record that the lines below it fill.
  void ReadRecords(std::string_view text, const ColumnType& type, size_t indentation, size_t depth,
                   const std::function<void*(std::string_view)>& recordAt) {
    if (depth > kMaxDepth) throw TableError("blocks are nested too deeply");
    const std::vector<Field>& fields = FieldsAt(depth, type);
    void* record = nullptr;
    size_t fieldIndex = 0;
    for (IndentedLines lines(text); !lines.AtEnd();) {
      IndentedLines::Line line = lines.Take();
      if (line.text.empty()) continue;
      m_Position = line.text.begin();
      std::string_view value = line.Trimmed();
      if (line.terminated && line.indentation == indentation) {
        record = recordAt(value);
        fieldIndex = 0;
        continue;
      }
      if (!record) throw TableError("a value comes before any key");
      if (fieldIndex == fields.size()) throw TableError("there are more values than columns");
      const Field& field = fields[fieldIndex++];
      if (!field.column) continue;

      size_t innerIndentation = lines.NextIndentation();
      if (value.empty() || innerIndentation <= line.indentation) {
        RequireOwnColumn(field, type);
        ReadSimpleValue(value, field, record);
      } else {
        ReadBlock(lines.TakeBlock(line), innerIndentation, depth + 1, field, type, record);
      }
    }
  }

  void ReadSimpleValue(std::string_view text, const Field& field, void* record) {
    const ColumnType& type = *field.column->type;
    void* value = field.column->In(record);
    if (text == "~") {
      if (!*field.lastValue) throw TableError("a ditto mark has nothing to repeat");
      CopyColumnValue(type, *field.lastValue, value);
    } else if (text.empty() || text == "null") {
      if (type.kind == Kind::String || type.kind == Kind::Array) throw TableError(Format("{0} is missing", type.name));
      if (type.kind == Kind::Map) m_Json.ReadValue("{}", type, value);
    } else if (!ReadPlainValue(text, type, value)) {
      m_Json.ReadValue(text, type, value);
    }
    *field.lastValue = value;
  }

  /// Most values are whole numbers, reals, truth values, texts of printable ASCII or flat lists of whole numbers, and
  /// need no JSON parser. False, having changed nothing, for any other text: the JSON reader reads that as it stands,
  /// and rejects it where it is malformed.
  bool ReadPlainValue(std::string_view text, const ColumnType& type, void* value) {
    int64_t number = 0;
    switch (type.kind) {
      case Kind::Int64:
        // Leading zeros, which JSON would not have, have always passed here.
        return ReadNumber(text, *static_cast<int64_t*>(value));
      case Kind::Int32:
      case Kind::Enum:
        if (!ReadJsonInteger(text, type.kind, number)) return false;
        StoreInteger(type.kind, number, value);
        return true;
      case Kind::Bool:
        if (text != "true" && text != "false") return false;
        *static_cast<bool*>(value) = text == "true";
        return true;
      case Kind::Float:
      case Kind::Double:
        return ReadPlainReal(text, type.kind, value);
      case Kind::String:
        if (std::optional<std::string_view> content = PlainString(text)) {
          static_cast<std::string*>(value)->assign(*content);
          return true;
        }
        return false;
      case Kind::Array:
        return IsIntegerKind(type.element->kind) && ReadPlainIntegers(text, *type.element, value);
      default:
        return false;
    }
  }

  /// The JSON reader reads a whole number as one, then makes a real of it: the nearest, as from_chars gives, while it
  /// has no more than 18 digits. It keeps no sign on a zero.
  static bool ReadPlainReal(std::string_view text, Kind kind, void* value) {
    bool whole = false;
    double real = 0;
    if (!IsJsonNumber(text, whole) || (whole && (text.size() > 18 || text.starts_with("-0"))) ||
        !ReadNumber(text, real)) {
      return false;
    }
    if (kind == Kind::Float) {
      *static_cast<float*>(value) = static_cast<float>(real);
    } else {
      *static_cast<double*>(value) = real;
    }
    return true;
  }

  /// "[1,2]", with or without spaces between the numbers.
  bool ReadPlainIntegers(std::string_view text, const ColumnType& elementType, void* value) {
    if (!text.starts_with('[') || !text.ends_with(']')) return false;
    std::string_view rest = text.substr(1, text.size() - 2);
    auto trimSpaces = [](std::string_view part) {
      size_t first = part.find_first_not_of(' ');
      return first == part.npos ? std::string_view() : part.substr(first, part.find_last_not_of(' ') + 1 - first);
    };
    m_Numbers.clear();
    if (!trimSpaces(rest).empty()) {
      for (size_t start = 0;;) {
        size_t comma = rest.find(',', start);
        int64_t number = 0;
        if (!ReadJsonInteger(trimSpaces(rest.substr(start, comma - start)), elementType.kind, number)) return false;
        // The JSON reader's count of elements stops at 24 bits.
        if (m_Numbers.size() == 0xFFFFFE) return false;
        m_Numbers.push_back(number);
        if (comma == rest.npos) break;
        start = comma + 1;
      }
    }
    auto* elements = static_cast<std::byte*>(m_Table.NewValues(elementType, m_Numbers.size()));
    for (size_t i = 0; i < m_Numbers.size(); ++i)
      StoreInteger(elementType.kind, m_Numbers[i], elements + i * elementType.size);
    *static_cast<RawArray*>(value) = {elements, m_Numbers.size()};
    return true;
  }

  void ReadBlock(std::string_view block, size_t innerIndentation, size_t depth, const Field& field,
                 const ColumnType& recordType, void* record) {
    auto brackets = std::ranges::count(block.substr(0, block.find_first_not_of(" [")), '[');
    if (brackets == 0) return Log::Error("表格导出数据非数组类型用了复杂嵌套！[{0}]", block);
    if (brackets > 2) return Log::Error("表格导出数据最多只支持两层数组[{0}]！[{1}]", brackets, block);
    RequireOwnColumn(field, recordType);

    const ColumnType& type = *field.column->type;
    auto* value = static_cast<RawArray*>(field.column->In(record));
    RawArray array = brackets == 1 ? ReadArray(block, type, innerIndentation, depth)
                                   : ReadArrayOfArrays(block, type, innerIndentation, depth);
    *value = array;
    *field.lastValue = value;
  }

  static const ColumnType& ElementOf(const ColumnType& type, Kind elementKind) {
    if (type.kind == Kind::Array && type.element->kind == elementKind) return *type.element;
    throw TableError(Format("the block is no {0}", type.name));
  }

  RawArray ReadArray(std::string_view block, const ColumnType& type, size_t indentation, size_t depth) {
    const ColumnType& elementType = ElementOf(type, Kind::Record);
    std::vector<std::string_view> texts = CutIntoElements(block, indentation);
    auto* elements = static_cast<std::byte*>(m_Table.NewValues(elementType, texts.size()));
    std::vector<bool> filled(texts.size());
    auto elementAt = [&](std::string_view key) {
      int index = ParseInt32(key).value_or(-1);
      if (index < 0 || index >= std::ssize(filled) || filled[index]) throw TableError("bad element index");
      filled[index] = true;
      return elements + index * elementType.size;
    };
    for (std::string_view text : texts) ReadRecords(text, elementType, indentation, depth, std::ref(elementAt));
    return {elements, texts.size()};
  }

  /// The opening line and each separator line ("],[") begin an inner array.
  RawArray ReadArrayOfArrays(std::string_view block, const ColumnType& type, size_t indentation, size_t depth) {
    const ColumnType& innerType = ElementOf(type, Kind::Array);
    std::vector<std::string_view> texts = CutIntoElements(block, IndentedLines(block).NextIndentation());
    auto* arrays = static_cast<RawArray*>(m_Table.NewValues(innerType, texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
      arrays[i] = ReadArray(texts[i], innerType, indentation, depth);
      if (arrays[i].size == 0) throw TableError("an inner array has no elements");
    }
    return {arrays, texts.size()};
  }

  std::string_view m_Text;
  const ColumnType* m_RowType = nullptr;
  /// The start of the line being read, for messages.
  const char* m_Position = m_Text.begin();
  DecodedTable& m_Table;
  JsonReader m_Json;
  std::vector<std::vector<std::string>> m_Header;
  std::map<std::pair<size_t, const ColumnType*>, std::vector<Field>> m_Fields;
  std::map<const TableColumn*, const void*> m_LastValues;
  /// The numbers of the list being read.
  std::vector<int64_t> m_Numbers;
};

}  // namespace

void ReadIndentedRows(std::string_view text, const ColumnType& rowType, DecodedTable& table) {
  IndentedReader(text, table).Read(rowType);
}

}  // namespace tarnwick
