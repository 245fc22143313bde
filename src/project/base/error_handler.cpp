/*
 * Chooses the text for a failed save, and hands waiting texts to the bound storages, once a frame
 * through Push.
 */
#include "project/base/error_handler.h"

#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "rules/table/text.schema.h"

namespace project {

DESCRIBE(PendingTextHandler, "Project.Base").Field(FIELD(storageForString)).Field(FIELD(storageForInt64));
DESCRIBE(ErrorHandler, "Project.Base");
DESCRIBE(TipHandler, "Project.Base");

void ErrorHandler::ShowUnsaved(const FileError& failure) {
  Log::Warning("A choice of the player's is not kept: {0}", failure.what());
  const Tid text = failure.IsFull() ? TranslateCode::STORAGE_FULL : TranslateCode::CHOICE_NOT_SAVED;
  ShowError(LocalizationManager::Instance()->GetString(text).value_or(failure.what()));
}

// Both storages are checked before either is written, so a text that cannot go out yet stays whole
// for the next frame. It is emptied before SetValue runs, so one queued during that call survives.
void PendingTextHandler::Push(std::string& text) {
  if (text.empty() || !storageForString->Value() || (storageForInt64 && !storageForInt64->Value())) return;
  storageForString->SetValue(std::exchange(text, ""));
  if (storageForInt64) storageForInt64->SetValue(Time::Now());
}

}  // namespace project
