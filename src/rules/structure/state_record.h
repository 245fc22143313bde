// The base of the `DS` records. See docs/logic/records.md.
#pragma once

#include "rules/common.h"
#include "rules/structure/message_mirror.h"
#include "rules/structure/protobuf_serialize.h"

namespace rules {

/// Recycles the elements of a collection; of a collection of collections, the innermost ones. Anything else has none.
void RecycleLeaves(Ptr<const Object> member);

/// Hands the elements of a record's collection to an empty one, so that recycling the record spares them.
void MoveElements(ICollection& from, ICollection& to);

/// For a collection of scalars, a copy that shares none of them; anything else itself.
Ref<Object> WithOwnScalars(Ptr<Object> member);

/// A record whose members mirror the fields of the message M, in order. M need only be declared until it is used.
/// Its members are made at its first read, and recycled with it.
template <class TRecord, class T, class M>
class MessageRecord : public RecordOf<TRecord, T>, public IProtobufSerialize {
 public:
  using MessageType = M;
  static constexpr MemberLife kMemberLife = MemberLife::kAtFirstRead;

  static Ref<TRecord> New(const M& message) { return TRecord::New()->FromProtobuf(message); }
  /// New(message), under a name that can be handed to a collection as its element factory.
  static Ref<TRecord> NewCallback(const M& message) { return New(message); }

  /// Changes the members in place, making them first if need be. They raise their events; the record raises none.
  Ref<TRecord> FromProtobuf(const M& message) {
    Read(message);
    return static_cast<TRecord*>(this);
  }
  M ToProtobuf() const {
    M message;
    Write(message);
    return message;
  }

  std::string_view MessageName() const override { return TRecord::kMessageName; }

 protected:
  void Read(const Message& message) override {
    this->MakeMembers();
    ReadMembers(this->HeldObjects(), message);
  }
  void Write(Message& message) const override {
    this->MakeMembers();
    WriteMembers(this->HeldObjects(), message);
  }
};

/// A MessageRecord that owns its members and what they hold, and recycles all that with itself.
template <class TRecord, class T, class M>
class StateRecord : public MessageRecord<TRecord, T, M> {
 protected:
  /// Scalars are never shared with the source, whose recycling would zero them. Records within collections are.
  void CopyFrom(const T& source) override {
    T copy = source;
    const auto unshare = []<class Member>(Ref<Member>& member) {
      member = Ref<Member>::FromUntyped(WithOwnScalars(member));
    };
    std::apply([&](auto&... member) { (unshare(member), ...); }, copy.Fields());
    RecordOf<TRecord, T>::CopyFrom(copy);
  }

  void ResetForRecycle() override {
    for (const Ref<Object>& member : this->HeldObjects()) RecycleLeaves(member);
    this->RecycleMembers();
  }
};

/// A record that has no message. It owns its members, but not what they hold; they are made at its first read.
template <class TRecord, class T>
class LocalRecord : public RecordOf<TRecord, T> {
 public:
  static constexpr MemberLife kMemberLife = MemberLife::kAtFirstRead;
};

}  // namespace rules

/// First in a class of this folder. With New and the destructor out of line, the record's code is compiled only where
/// DEFINE_STRUCTURE stands.
#define STRUCTURE(Class)                           \
  REFLECTED(Class);                                \
  static void Describe(DescriptionOf<Class> type); \
                                                   \
 public:                                           \
  static Ref<Class> New();                         \
  ~Class() override;

#define DEFINE_STRUCTURE(Class)                                                                           \
  void Class::Describe(DescriptionOf<Class> type) { type.Named("Project.Structure." #Class, "project"); } \
  Ref<Class> Class::New() { return RecordOf::New(); }                                                     \
  Class::~Class() = default;                                                                              \
  ON_LOAD(Class) { TypeOf<Class>(); }

/// After a class of this folder: `ClassExtension::GetClass(reference)`, the record that a Reference carries, as item
/// events and content hand it over. None when it carries none; a CastError for another class, or for a plain value.
#define STRUCTURE_ACCESSOR(Class)                                                                             \
  class Class##Extension {                                                                                    \
   public:                                                                                                    \
    static Ref<Class> Get##Class(const Reference& reference) { return Cast<Class>(reference.ObjectValue()); } \
  }

/// Declares `Class` over `Base<Class, ..., pb::message>`, and its accessor.
#define MESSAGE_STRUCTURE(Class, message, Base, ...)                 \
  namespace pb {                                                     \
  class message;                                                     \
  }                                                                  \
  class Class final : public Base<Class, __VA_ARGS__, pb::message> { \
    STRUCTURE(Class)                                                 \
    using MessageRecord::New;                                        \
    static constexpr std::string_view kMessageName = #message;       \
  };                                                                 \
  STRUCTURE_ACCESSOR(Class)

/// After `struct ClassData`: declares the record that mirrors `pb::message` with that struct.
#define STATE_RECORD(Class, message) MESSAGE_STRUCTURE(Class, message, StateRecord, Class##Data)
