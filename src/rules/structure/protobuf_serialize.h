#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"
#include "rules/protobuf/message.h"

namespace rules {

/// An observable that mirrors a message, for code that knows the class of neither.
class IProtobufSerialize {
 public:
  /// Its name in `pb`.
  virtual std::string_view MessageName() const = 0;

  /// A message of another type is a CastError, and changes nothing.
  void FromProtobuf(const Message& message);
  std::unique_ptr<Message> ToProtobuf() const;
  /// The same into an empty message.
  void ToProtobuf(Message& message) const;

 protected:
  ~IProtobufSerialize() = default;

  // The message is of the right type.
  virtual void Read(const Message& message) = 0;
  virtual void Write(Message& message) const = 0;

 private:
  void CheckType(const Message& message) const;
};

}  // namespace rules
