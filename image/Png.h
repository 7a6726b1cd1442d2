// PNG writer: a packed image to a PNG file through libpng and zlib. 24-bit images become RGB
// PNGs, 1-, 4- and 8-bit images palette PNGs with the image's own colour table, 16- and 32-bit
// images RGB. The writer tells nothing; TellPngFailure tells a failure as a BMP save's is told
// ("Unable to create ..." when the file cannot be made or cannot take the old one's place, "An
// error occurred while writing ..." when it cannot be written). The file is written beside its target and replaces it
// only once whole: a failure leaves an existing file as it was and nothing that looks saved.
#pragma once

#include "base/wintypes.h"
#include "image/SaveWriter.h"

#include <cstddef>
#include <string>
#include <vector>

// How the encoder compresses. The defaults suit screen pictures; see Png.cpp for why.
struct PngWriteSettings {
    // For true-colour rows; palette rows are written unfiltered at zlib's default level.
    int filters;     // PNG_FILTER_* bits
    int level;       // zlib level
    int strategy;    // zlib strategy
};
extern const PngWriteSettings kPngScreenSettings;

// Where the encoded bytes go. Write returns false when the bytes could not be taken.
class PngSink {
public:
    virtual ~PngSink() = default;
    virtual bool Write(const void* data, size_t count) = 0;
};

class PngMemorySink : public PngSink {
public:
    bool Write(const void* data, size_t count) override {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        return true;
    }
    std::vector<unsigned char> m_bytes;
};

enum class PngWriteResult {
    Written,
    Unsupported,  // not an image the writer takes (compressed, an unknown depth, cut short)
    SinkFailed,   // the sink refused bytes
    LibraryFailed,
};

// Encodes the packed image whose header is dib: rows bottom-up (top-down when biHeight is
// negative), padded to 4 bytes. available is the number of bytes readable from dib (0 when
// unknown: not checked). Tells the user nothing.
PngWriteResult EncodePngDib(const BITMAPINFOHEADER* dib, DWORD available, PngSink& sink,
                            const PngWriteSettings& settings = kPngScreenSettings);

// The PNG save format's writer: the packed image to path. Written when the whole file was
// written and closed.
SaveWriteResult WritePngPicture(const BITMAPINFO* picture, DWORD size, const std::string& path);
void TellPngFailure(const SaveWriteResult& result, const std::string& path, void* asker);

// The texts of the writer's boxes for path.
std::string PngCreateFailedText(const std::string& path);
std::string PngWriteFailedText(const std::string& path);
extern const char kPngUnsupportedText[];
