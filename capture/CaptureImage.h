// The image core's screen conversions and palettes that a capture runs.
#pragma once

#include "image/DibPalette.h"
#include "image/ScreenConvert.h"
