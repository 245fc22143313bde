/*
 * Registers the settings component and its three public fields with the reflection system.
 */
#include "project/bound/automation/steps/entity_static_props.h"

namespace project {

DESCRIBE(MaterialsProcessingStaticProps, "Project.Runtime.EntityStaticPropertyId")
    .Field(FIELD(entity))
    .Field(FIELD(entityLevel))
    .Field(FIELD(propIdForQueueCount));

}  // namespace project
