#pragma once
// The converter's headers beside the map model's: both name VIKO's point limit, so the
// converter's copy is read under another name here until it takes the map model's.
#include "map/map_document.h"
#define HostPointLimit ConverterHostPointLimit
#include "converter/dlg_pipeline.h"
#include "converter/map_output.h"
#undef HostPointLimit
