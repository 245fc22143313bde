#pragma once

#include "startup/common.h"
#include "startup/table_archive.h"

namespace startup {

class Startup {
 public:
  /// Gives the text of an entry of the table archive, or the empty text when there is none. Any thread.
  static void LoadTable(const std::string& name, TableArchive::TextCallback callback) {
    Tables().Load(name, std::move(callback));
  }
  /// Frees the texts once the archive has been read.
  static void ClearTable() { Tables().Clear(); }
  /// A program that has no start-up of its own, such as a test, fills it and calls Finish.
  static TableArchive& Tables();
};

}  // namespace startup
