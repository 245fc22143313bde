// The start-up archive outlives a test: the last one may have finished and emptied it, and the table loader of the
// rules reads it. The programs over start-up name island_startup_tables_cleaned when they link, so that this file is
// in each of them although no test names it.
#include "startup/startup.h"
#include "support/base/clean_slate.h"

extern "C" void island_startup_tables_cleaned() {}

namespace startup {

ON_EACH_TEST(StartupTables) { Startup::Tables().Reset(); }

}  // namespace startup
