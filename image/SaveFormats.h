// The one table of save formats: each format's stored number, its row in the Save dialog's
// type list, its extension, the depth it is written at, its writer and how its failures are
// told. The dialog's filter, the extension rules, quick save, the command line's /save and the
// settings all read it: a new format is its writer and one row.
#pragma once

#include "image/SaveWriter.h"

#include <cstddef>
#include <string>

// The depth a format is written at.
enum class SaveDepthRule {
    Chosen,      // the chosen depth, 16 bits written as 24
    TrueColour,  // 24 bits; refused when the display or the chosen depth has fewer than 16
    Eight,       // 8 bits in the display's colours
};

struct SaveFormat {
    // Stored as the settings' SaveType and used as the dialog's type index: never renumbered.
    // Rows stand in the order of their numbers, from 1.
    int type;
    const char* description;  // the dialog's text for the type
    const char* extension;    // with its dot, lower case: appended on save, matched on /save
    SaveDepthRule depth;
    SaveWriter write;
    SaveTeller tell;
};

// The rows, in the order of their numbers.
const SaveFormat* SaveFormatsBegin();
const SaveFormat* SaveFormatsEnd();
std::size_t SaveFormatCount();

// The row of a stored number or dialog index; null for a number that no row has.
const SaveFormat* FindSaveFormat(int type);

// The row whose extension ends path (in any case); null when it has none of them, or its
// last dot is inside a folder's name.
const SaveFormat* SaveFormatOfPath(const std::string& path);

// The extensions, for texts: ".bmp, .jpg, .gif, .png" with separator ", "; the last one after
// lastSeparator instead (", " or " or ").
std::string SaveExtensionsText(const char* lastSeparator);

// The Save dialog's filter: description and pattern pairs separated by '|', ended by "||".
std::string SaveFilter();
