// The Save command's format logic that needs no window system: the file dialog's type list,
// the name a save is written under, and the background GIF job's own copy of the picture.
#pragma once

#include "base/wintypes.h"
#include "image/SaveWriter.h"

#include <string>
#include <vector>

// File types of the save dialog, in the order of the dialog's type index (1, 2, 3, 4).
enum SaveFileType {
    SAVE_BMP = 1,
    SAVE_JPEG = 2,
    SAVE_GIF = 3,
    SAVE_PNG = 4,
};

// The save dialog's filter is SaveFilter() (SaveFormats.h). Each type has a pattern of its own:
// an empty pattern would end the platform's list at the first type.
// Filter of the open dialogs.
extern const char kOpenFilter[];

// The platform's form of a '|'-separated filter: fields ended by NUL, the list by a second NUL.
std::string FilterList(const char* filter);

// Extension a type appends: its row's (SaveFormats.h), and ".bmp" for a number no row has.
const char* SaveExtension(int type);

// Where a save goes: the folder of the dialog's full path, the file title the dialog returns
// and the type's extension, always appended (a typed "a.bmp" is saved as "a.bmp.bmp"). The
// folder comes from the full path because the dialog does not move the current directory to
// a folder that the user types.
std::string SavePath(const std::string& fullPath, const std::string& fileTitle, int type);

// What the GIF job compresses: taken from the 8-bit current image on the user-interface
// thread before the job starts, so that a capture during compression cannot change it.
struct GifJobData {
    std::string name;                    // the whole file name
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;   // palette indices, top row first, rows without padding
    int red[256] = {};
    int green[256] = {};
    int blue[256] = {};
};

// Copies an 8-bit packed image (header, colour table, bottom-up rows) into data. Colours beyond
// the image's colour count are 0. False when the image is not a sound 8-bit image.
bool TakeGifJobData(const BITMAPINFOHEADER* header, const std::string& name, GifJobData* data);

// Writes data as a 256-colour GIF; the encoder's result code (0 on success). The file is written
// beside its target and replaces it only once whole: a failure leaves an existing file as it was
// and no new one (GIF_RESULT_CREATE_FAILED also when it cannot take the old file's place).
int WriteGifJob(const GifJobData& data);

// What a GIF job's result code (WriteGifJob) means as a save's result.
SaveWriteResult ResultOfGifJob(int code);

// The GIF save format's writer: an 8-bit packed image (Unsupported for any other), written at
// once. The encoder serves one file at a time: a background job must have finished first.
SaveWriteResult WriteGifPicture(const BITMAPINFO* picture, DWORD size, const std::string& path);
// "Unable to create PATH." when the file could not be made, "An error occurred while writing
// PATH." for any other failure (the application's boxes).
void TellGifFailure(const SaveWriteResult& result, const std::string& path, void* asker);
