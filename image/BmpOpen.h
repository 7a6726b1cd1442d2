// A BMP file opened as the Open commands of the main window and the edit windows open it.
#pragma once

#include "image/PackedDib.h"

#include <string>

// The file validated and loaded into a packed image that holds every byte its header
// describes. Empty when it cannot be read: the reader has told the user why, kPictureTooLargeText
// when the memory left cannot hold it, or, when the file passed its checks and still gives no
// image, kNoImageText (application box).
CDibBlock OpenBmpFile(const std::string& path);

// The text shown when a file that passed the reader's checks still gives no image.
extern const char kNoImageText[];
