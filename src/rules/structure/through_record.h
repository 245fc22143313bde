// Reading a message into an object by way of its record.
#pragma once

#include "rules/common.h"

namespace rules {

/// What `make` gives of the message's record, which lasts only for that: `make` takes over what it keeps of it.
template <class Record, class Made>
Made ThroughRecord(const typename Record::MessageType& message, Made (*make)(Ptr<Record>)) {
  const Ref<Record> record = Record::New(message);
  Made made = make(record);
  record->Recycle();
  return made;
}

}  // namespace rules
