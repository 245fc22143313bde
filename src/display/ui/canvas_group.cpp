/*
 * Describes the group and mask components for reflection, at most one of each per object.
 */
#include "display/ui/canvas_group.h"

namespace display {

DESCRIBE(CanvasGroup, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Alpha, "alpha"))
    .Field(FIELD_AS(m_BlocksRaycasts, "blocksRaycasts"));

DESCRIBE(RectMask, "Engine").With(OnePerObject());

}  // namespace display
