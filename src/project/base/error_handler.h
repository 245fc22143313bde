// The screens of the texts that wait for the player (see pending_texts.h).
#pragma once

#include "base/system/files.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "rules/base/pending_texts.h"

namespace project {

/// Passes a waiting text to the storage that a screen is bound to. Of several texts within a frame, the last wins; an
/// empty one shows nothing.
class PendingTextHandler : public Component {
  REFLECTED(PendingTextHandler);

 public:
  Weak<DPStorageForString> storageForString;
  /// Gets the time in seconds, so that the same text can be shown again.
  Weak<DPStorageForInt64> storageForInt64;

 protected:
  PendingTextHandler() = default;

  /// Empties the text, unless the storage cannot take it yet.
  void Push(std::string& text);
};

class ErrorHandler : public PendingTextHandler {
  REFLECTED(ErrorHandler);

 public:
  static void ShowError(std::string text) { PendingTexts::ShowError(std::move(text)); }
  /// Tells the player that a choice of theirs was not kept, and what they can do: free some storage, or try later.
  /// The file and the system's reason go to the log.
  static void ShowUnsaved(const FileError& failure);

  static inline std::string& _text = PendingTexts::error;
  /// When one is enabled and disabled.
  static inline Event<> OnOpen, OnClose;

 private:
  void OnEnabled() override { OnOpen(); }
  void OnDisabled() override { OnClose(); }
  void OnUpdate() override { Push(_text); }
};

class TipHandler : public PendingTextHandler {
  REFLECTED(TipHandler);

 public:
  static void ShowTip(std::string text) { PendingTexts::ShowTip(std::move(text)); }

  static inline std::string& _text = PendingTexts::tip;

 private:
  void OnUpdate() override { Push(_text); }
};

}  // namespace project
