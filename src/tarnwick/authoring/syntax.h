// The syntax of content files, knowing nothing of what they mean: indented lines of values and `key=value` pairs.
#pragma once

#include "base/text/format.h"
#include "engine/assets/json.h"
#include "tarnwick/common.h"

namespace tarnwick::authoring {

struct Place {
  std::string_view file;
  int line = 0;

  std::string ToString() const { return Format("{0}:{1}", file, line); }
  template <class... Args>
  [[noreturn]] void Fail(std::string_view pattern, const Args&... args) const {
    throw ContentError(Format("{0}: {1}", *this, Format(pattern, args...)));
  }
};

struct Value {
  enum class Kind { Word, Bool, Integer, Real, Text, List, Map };

  Kind kind;
  Place place;
  /// A word, a text without its quotes, or a boolean or a number as JSON spells it.
  std::string text;
  /// A list's elements; a map's keys and values in turn.
  std::vector<Value> items;

  bool IsWord(std::string_view word) const { return kind == Kind::Word && text == word; }
};

/// `key=value`, or a key alone.
struct Item {
  Value key;
  std::optional<Value> value;

  /// A key alone stands for `key=true`.
  Value ValueOrTrue() const { return value ? *value : Value{Value::Kind::Bool, key.place, "true"}; }
};

/// A line, which has at least one item, and the lines indented below it.
struct Statement {
  std::vector<Item> items;
  std::vector<Statement> children;

  const Place& Where() const { return items.front().key.place; }
  bool StartsWith(std::string_view keyword) const { return !items.front().value && items.front().key.IsWord(keyword); }
  /// The item that follows the keyword.
  const Item& Subject() const;
  /// The items of this line, from the given position on.
  std::span<const Item> ItemsFrom(size_t first) const { return std::span(items).subspan(first); }
  /// The same for a statement that has no body, so that the lines below it continue it.
  std::vector<Item> ContinuedItemsFrom(size_t first) const;
};

/// The places of the result refer to `file`. Throws ContentError.
std::vector<Statement> Parse(std::string_view file, std::string_view text);

}  // namespace tarnwick::authoring
