/*
 * Holds the DEFINE_STRUCTURE lines for the record classes that the included headers declare,
 * gathered in one source file so that the headers can be included anywhere. The wrappers are not
 * among them, as extensions.cpp generates theirs from its list.
 */
#include "rules/structure/records/account.h"
#include "rules/structure/records/creatures.h"
#include "rules/structure/records/entities.h"
#include "rules/structure/records/orders.h"
#include "rules/structure/records/player.h"
#include "rules/structure/records/resources.h"
#include "rules/structure/records/tasks.h"
#include "rules/structure/records/vectors.h"

namespace rules {

// Each line names the record class and not its Data struct. Local records such as DSTakeOver and
// DSBillboardCache are listed like those with a message.
DEFINE_STRUCTURE(DSVector)
DEFINE_STRUCTURE(DSVectorInt)
DEFINE_STRUCTURE(DSVectorNonNegInt)
DEFINE_STRUCTURE(DSVector3)
DEFINE_STRUCTURE(DSVector3Int)
DEFINE_STRUCTURE(DSColor)

DEFINE_STRUCTURE(DSAccount)
DEFINE_STRUCTURE(DSAccountInfo)
DEFINE_STRUCTURE(DSDevice)
DEFINE_STRUCTURE(DSTakeOver)
DEFINE_STRUCTURE(DSBillboardCacheKey)
DEFINE_STRUCTURE(DSBillboardCacheSingle)
DEFINE_STRUCTURE(DSBillboardCache)

DEFINE_STRUCTURE(DSAnimal)
DEFINE_STRUCTURE(DSInsectData)
DEFINE_STRUCTURE(DSInsectWorkData)

DEFINE_STRUCTURE(DSExpressOrder)
DEFINE_STRUCTURE(DSTimeBoundOrder)
DEFINE_STRUCTURE(DSTimeBoundOrderChallenge)
DEFINE_STRUCTURE(DSSellTaskline)

DEFINE_STRUCTURE(DSLetter)
DEFINE_STRUCTURE(DSServerNotice)
DEFINE_STRUCTURE(DSServerEqualize)
DEFINE_STRUCTURE(DSTracker)
DEFINE_STRUCTURE(DSCuttingEdgeTechnology)

DEFINE_STRUCTURE(DSResource)
DEFINE_STRUCTURE(DSResourceContainer)
DEFINE_STRUCTURE(DSResourceCurrencyContainer)
DEFINE_STRUCTURE(DSSceneResource)

DEFINE_STRUCTURE(DSTask)

DEFINE_STRUCTURE(DSBuff)
DEFINE_STRUCTURE(DSFlowRunning)
DEFINE_STRUCTURE(DSEntity)

}  // namespace rules
