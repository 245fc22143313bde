#pragma once

#include "orvanta/data_structure/detail/slot.h"

namespace orvanta {

/// The fields of one record struct, and all that RecordOf does with them. Structs are given by address.
class RecordLayout {
 public:
  /// One for each member, in the order of the fields; a record keeps them inside itself.
  using Slots = std::span<Slot>;
  template <class T>
  static constexpr size_t kMemberCount = [] {
    using Fields = decltype(std::declval<T&>().Fields());
    return []<size_t... Index>(std::index_sequence<Index...>) {
      return (size_t{0} + ... + !std::is_same_v<std::tuple_element_t<Index, Fields>, int64_t&>);
    }(std::make_index_sequence<std::tuple_size_v<Fields>>());
  }();

  template <class T>
  static RecordLayout Of() {
    T sample;
    RecordLayout layout;
    std::apply([&](auto&... field) { (layout.Add(&sample, field), ...); }, sample.Fields());
    layout.Name(T::kFieldNames);
    return layout;
  }

  /// Makes the slots hold the members that `data` has now.
  void Link(Object& record, const void* data, Slots slots) const;
  /// Those that are absent.
  void CreateMembers(void* data) const;

  std::vector<Ref<Object>> Members(const void* data) const;
  Ref<Object> Find(const void* data, std::string_view name) const;
  std::vector<std::pair<std::string_view, Any>> List(const void* data) const;
  /// A member is replaced only by another of its class.
  void Store(void* data, std::string_view name, const Any& value) const;
  bool AreEqual(const void* a, const void* b) const;

  /// The part of a copy that changes the struct itself: keys and open members. False when the keys do not allow a copy.
  bool TakeIdentity(void* data, const void* source) const;
  void ClearIdentity(void* data) const;
  /// The part that changes the members' values.
  void CopyMembers(const void* data, const void* source) const;
  void ResetMembers(const void* data) const;

 private:
  struct Field {
    std::string_view name;
    ptrdiff_t offset;
    bool isKey = false;
    Ref<Object> (*create)() = nullptr;  ///< Null for a key and for an open member.

    int64_t& KeyIn(const void* data) const;
    RefBase& RefIn(const void* data) const;
    Object* MemberIn(const void* data) const;
  };

  static ptrdiff_t OffsetOf(const void* data, const void* field);

  void Add(const void* data, const int64_t& key) {
    m_Fields.push_back({.offset = OffsetOf(data, &key), .isKey = true});
  }
  template <class Member>
  void Add(const void* data, const Ref<Member>& member) {
    m_Fields.push_back({.offset = OffsetOf(data, &member)});
    if constexpr (!std::is_abstract_v<Member>) m_Fields.back().create = []() -> Ref<Object> { return Member::New(); };
  }
  void Name(std::string_view names);
  bool IsBlank(const void* data) const;

  std::vector<Field> m_Fields;
};

}  // namespace orvanta
