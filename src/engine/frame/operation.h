#pragma once

#include "engine/common.h"

namespace engine {

/// Work that ends in a later frame, such as a load. Routines can wait for it. Main thread only.
class Operation : public RefCounted {
 public:
  bool IsDone() const { return m_Done; }
  bool Failed() const { return m_Error.has_value(); }
  /// Empty unless it failed.
  std::string ErrorText() const { return m_Error.value_or(""); }
  /// 0 to 1.
  float Progress() const { return m_Done ? 1 : m_Progress; }

  /// Calls `action` when the work ends, either way; at once if it has.
  void Then(Action action);

  // For whoever does the work. Only the first ending counts.
  void SetProgress(float progress) { m_Progress = progress; }
  void Complete();
  void Fail(std::string error);

 private:
  bool m_Done = false;
  float m_Progress = 0;
  std::optional<std::string> m_Error;
  std::vector<Action> m_Continuations;
};

}  // namespace engine
