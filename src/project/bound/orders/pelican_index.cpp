/*
 * Describes the component whose value the pelican triggers use to look up orders.
 */
#include "project/bound/orders/pelican_index.h"

namespace project {

DESCRIBE(PelicanIndex, "Project.Runtime.Function").Field(FIELD(value));

}  // namespace project
