/*
 * Flags a manager as running once Initialize has returned, until Shutdown begins.
 */
#include "orvanta/base/singleton.h"

namespace orvanta {

DESCRIBE(Singleton, "Orvanta.Base");

void Singleton::DoInitialize() {
  Initialize();
  m_Running = true;
}

void Singleton::DoShutdown() {
  m_Running = false;
  Shutdown();
}

}  // namespace orvanta
