/*
 * Registers the fields of the two settings components for reflection; the Item record has its own
 * description because the items list is made of such records.
 */
#include "project/function/entity_static_props.h"

namespace project {

DESCRIBE(AutomationUnlockTaskStaticProps, "Project.Runtime.EntityStaticPropertyId").Field(FIELD(items));
DESCRIBE(AutomationUnlockTaskStaticProps::Item,
         "Project.Runtime.EntityStaticPropertyId.AutomationUnlockTaskStaticProps")
    .Field(FIELD(entity))
    .Field(FIELD(entityLevel))
    .Field(FIELD(propIdForDisplayTask))
    .Field(FIELD(propIdForUnlockTask));
DESCRIBE(MaterialsProcessingStaticProps, "Project.Runtime.EntityStaticPropertyId")
    .Field(FIELD(entity))
    .Field(FIELD(entityLevel))
    .Field(FIELD(propIdForQueueCount));

}  // namespace project
