#pragma once

#include "base/system/files.h"
#include "startup/common.h"

namespace startup {

/// The texts of the config tables between the reading of their archive and their parsing. Any thread; callbacks run
/// outside the lock, each exactly once.
class TableArchive {
 public:
  using TextCallback = std::function<void(const std::string& text)>;

  /// Adds every entry of a zip file, in its order, and returns their compressed size. It does not Finish.
  uint64_t Read(const Path& path);
  /// Keeps a text and hands it to those who wait for it.
  void Add(const std::string& name, std::string text);
  /// Says that no more texts will come: whoever still waits, or asks for a name that is not there, gets the empty text.
  void Finish();
  bool Finished() const;

  /// Calls back at once if the answer is known, else later on the thread that adds the text.
  void Load(const std::string& name, TextCallback callback);
  /// Frees the texts, but not before Finish.
  void Clear();
  /// Answers whoever waits with the empty text, empties it, and takes texts again: for a program that starts over, as
  /// each test does.
  void Reset();

 private:
  mutable std::mutex m_Mutex;
  /// Shared, so that Clear cannot take a text from under a callback.
  std::unordered_map<std::string, std::shared_ptr<const std::string>> m_TableMap;
  std::map<std::string, std::vector<TextCallback>> m_TableLoadCallbackMap;
  bool m_TableLoadOverState = false;
};

}  // namespace startup
