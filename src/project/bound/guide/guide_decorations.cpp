/*
 * Registers the tutorial decorations with reflection: their shared base without fields, and each
 * concrete one with the target or parameter it switches while its step shows.
 */
#include "project/bound/guide/guide_decorations.h"

namespace project {

DESCRIBE(GuideDecoration, "Project.Runtime.Effect");
DESCRIBE(GuideButtonEffect, "Project.Runtime.Effect").Field(FIELD(animator)).Field(FIELD(parameterName));
DESCRIBE(GuideButtonEffectForCustomGuideLine, "Project.Runtime.Effect").Field(FIELD(guideLine));
DESCRIBE(GuideComponentEnable, "Project.Runtime.Effect").Field(FIELD(targetComponent));
DESCRIBE(GuideObjectActive, "Project.Runtime.Effect").Field(FIELD(targetObject));

}  // namespace project
