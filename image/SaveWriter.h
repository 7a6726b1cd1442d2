// What every save format's writer looks like: the picture, the path it goes to, and a result
// that says what failed. A writer shows nothing; the command that asked tells the user once,
// through the format's own teller (SaveFormats.h), with that format's texts.
#pragma once

#include "base/wintypes.h"

#include <string>
#include <vector>

enum class SaveWriteStatus {
    Written,
    NoImage,        // no picture was given
    Unsupported,    // not a picture this format takes (its depth, its layout, cut short)
    CreateFailed,   // the file could not be made, or could not take the old file's place
    WriteFailed,    // the file could not be written whole: nothing changed on disk
    LibraryFailed,  // the format's library gave up (its own texts are in libraryTexts)
};

struct SaveWriteResult {
    SaveWriteStatus status = SaveWriteStatus::Written;
    std::vector<std::string> libraryTexts;  // what a library had to say, in its order
    bool Written() const { return status == SaveWriteStatus::Written; }
};

// picture: a packed image; size: the bytes its header describes (a writer never reads past the
// block that holds it, should the block be smaller). The file is written beside path and
// replaces it only once whole: a failure leaves an existing file as it was.
using SaveWriter = SaveWriteResult (*)(const BITMAPINFO* picture, DWORD size, const std::string& path);

// The bytes a writer may read at picture: size, or less when the block that holds it is smaller.
DWORD SaveReadableBytes(const BITMAPINFO* picture, DWORD size);

// Tells the user of a write that failed, as the format has always told it (nothing when it was
// written). asker: the window that asked, owner of a library's boxes (null: the main window).
using SaveTeller = void (*)(const SaveWriteResult& result, const std::string& path, void* asker);
