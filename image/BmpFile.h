// Writing the current image as a BMP file: g_bmfHeader followed by g_dwDibSize bytes of the
// block at g_lpDib.
#pragma once

#include "base/ExclusiveFile.h"
#include "base/wintypes.h"

#include <string>

// Creates (or empties) path through file and writes the current image; closes the file.
// Returns FALSE when the file cannot be created or written (the user is told). With no current
// image the file keeps only its 14-byte header and "lpBI==NULL!" is shown.
BOOL WriteBmpFile(ExclusiveFile& file, const std::string& path);
