#include "project/base/error_handler.h"

#include "orvanta/time/time.h"

namespace project {

DESCRIBE(PendingTextHandler, "Project.Base").Field(FIELD(storageForString)).Field(FIELD(storageForInt64));
DESCRIBE(ErrorHandler, "Project.Base");
DESCRIBE(TipHandler, "Project.Base");

void PendingTextHandler::Push(std::string& text) {
  if (text.empty() || !storageForString->Value() || (storageForInt64 && !storageForInt64->Value())) return;
  storageForString->SetValue(std::exchange(text, ""));
  if (storageForInt64) storageForInt64->SetValue(Time::Now());
}

}  // namespace project
