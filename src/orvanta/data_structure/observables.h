// Everything that a user of observable state needs. See docs/framework/observables.md.
#pragma once

#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/data_structure/record.h"
#include "orvanta/data_structure/scalar.h"
