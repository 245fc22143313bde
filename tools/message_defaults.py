#!/usr/bin/env python3
"""Makes the generated messages leave out every part that is at its default, as the game's peers and stored state
expect: a double or float field holding -0.0 (which equals 0.0) is not written nor merged over another, and a map
entry writes neither a key nor a scalar value that is at its default (a key of 0, a value of 0, false, 0.0 or the
empty text). protoc writes a negative zero, and both parts of every entry; reading either form gives the same message.

Usage: message_defaults.py FILE.pb.cc...  It fails when a file has a double field or a map that it could not mend,
so that another protoc's output is not passed on unmended."""

import re
import sys

# A map entry with its default parts left out. Message values are always written, an empty one as length 0.
SPARSE_ENTRY = """
#ifndef ISLAND_SPARSE_ENTRY
#define ISLAND_SPARSE_ENTRY
#include <google/protobuf/map_type_handler.h>
namespace island_messages {
template <class Funcs>
struct SparseEntry;
template <typename Key, typename Value, ::google::protobuf::internal::WireFormatLite::FieldType kKeyType,
          ::google::protobuf::internal::WireFormatLite::FieldType kValueType>
struct SparseEntry<::google::protobuf::internal::MapEntryFuncs<Key, Value, kKeyType, kValueType>> {
  using Lite = ::google::protobuf::internal::WireFormatLite;
  using KeyHandler = ::google::protobuf::internal::MapTypeHandler<kKeyType, Key>;
  using ValueHandler = ::google::protobuf::internal::MapTypeHandler<kValueType, Value>;

  template <class T>
  static bool AtDefault(const T& part) {
    if constexpr (std::is_same_v<T, std::string>) return part.empty();
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) return part == T{};
    else return false;
  }
  static size_t Inner(const Key& key, const Value& value, bool cached) {
    size_t size = 0;  // each tag is one byte: fields 1 and 2
    if (!AtDefault(key)) size += 1 + (cached ? KeyHandler::GetCachedSize(key) : KeyHandler::ByteSize(key));
    if (!AtDefault(value)) size += 1 + (cached ? ValueHandler::GetCachedSize(value) : ValueHandler::ByteSize(value));
    return size;
  }
  static uint8_t* InternalSerialize(int field, const Key& key, const Value& value, uint8_t* ptr,
                                    ::google::protobuf::io::EpsCopyOutputStream* stream) {
    ptr = stream->EnsureSpace(ptr);
    ptr = Lite::WriteTagToArray(field, Lite::WIRETYPE_LENGTH_DELIMITED, ptr);
    ptr = ::google::protobuf::io::CodedOutputStream::WriteVarint32ToArray(
        static_cast<uint32_t>(Inner(key, value, true)), ptr);
    if (!AtDefault(key)) ptr = KeyHandler::Write(1, key, ptr, stream);
    if (!AtDefault(value)) ptr = ValueHandler::Write(2, value, ptr, stream);
    return ptr;
  }
  static size_t ByteSizeLong(const Key& key, const Value& value) {
    size_t inner = Inner(key, value, false);
    return inner + ::google::protobuf::io::CodedOutputStream::VarintSize32(static_cast<uint32_t>(inner));
  }
};
}  // namespace island_messages
#endif
"""

# protoc tests a double by its bits, so that -0.0 counts as set: test its value instead.
NEGATIVE_ZERO = re.compile(r"(memcpy\(&raw_(\w+), &tmp_\2, sizeof\(tmp_\2\)\);\s*if \()raw_\2( != 0\))")
ENTRY = re.compile(r"(?<![\w:<])(\w+_DoNotUse::Funcs)\b")
INCLUDES = "// @@protoc_insertion_point(includes)\n"
MARK = "// Parts at their default left out, by tools/message_defaults.py.\n"


def mend(text, name):
    raws = len(re.findall(r"\buint(?:32|64)_t raw_\w+;", text))
    text, zeros = NEGATIVE_ZERO.subn(r"\1tmp_\2\3", text)
    if zeros != raws:
        raise SystemExit(f"{name}: mended {zeros} of {raws} tests of a floating-point field; protoc's output changed")
    text, entries = ENTRY.subn(r"::island_messages::SparseEntry<\1>", text)
    if entries:
        if INCLUDES not in text:
            raise SystemExit(f"{name}: no '{INCLUDES.strip()}' line to put the map entry writer after")
        text = text.replace(INCLUDES, INCLUDES + SPARSE_ENTRY, 1)
    return text


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as file:
            text = file.read()
        if text.startswith(MARK):
            continue
        with open(path, "w", encoding="utf-8") as file:
            file.write(MARK + mend(text, path))


if __name__ == "__main__":
    main(sys.argv[1:])
