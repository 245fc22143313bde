// A table archive as a download may leave it: a zip of texts in any encoding that a byte-order mark can name.
#include "startup/table_archive.h"
#include "support/base/temp_folder.h"
#include "support/fuzz.h"

FUZZ(std::string_view bytes) {
  static const base::TempFolder folder;
  startup::TableArchive archive;
  archive.Read(folder.Write("Table.bytes", bytes));
  archive.Finish();
}
