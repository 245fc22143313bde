#include "startup/startup.h"

namespace startup {

TableArchive& Startup::Tables() {
  static TableArchive& tables = *new TableArchive;
  return tables;
}

}  // namespace startup
