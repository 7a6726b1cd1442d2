#include "image/Png.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <zlib.h>

#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "base/ReplacingWrite.h"
#include "image/PackedDib.h"

// Screen pictures are mostly flat areas and text. Measured on a 1920 x 1080 desktop-like
// picture against libpng's defaults (all five filters tried on every row, zlib level 6): the
// per-row trial of every filter costs a third of the time and buys nothing on such pictures;
// Sub alone turns flat areas into zeros and keeps horizontal gradients small, and level 5's
// shorter match search keeps the file smaller than the default's at well under its time.
// Run-length matching (Z_RLE) is fast but loses on text, whose repeats are not in the
// neighbouring pixel. Palette rows stay unfiltered at level 6, as libpng itself writes them:
// filters only scatter the indices.
const PngWriteSettings kPngScreenSettings = {PNG_FILTER_SUB, 5, Z_DEFAULT_STRATEGY};

const char kPngUnsupportedText[] = "Only uncompressed 1, 4, 8, 16, 24 and 32-bit images can be saved as PNG!";

std::string PngCreateFailedText(const std::string& path) { return "Unable to create " + path + "."; }
std::string PngWriteFailedText(const std::string& path) { return "An error occurred while writing " + path + "."; }

namespace {

// Everything the encoder touches lives here, outside the frame that calls setjmp.
struct PngJob {
    png_structp png;
    png_infop info;
    jmp_buf jump;
    PngSink* sink;
    bool sinkFailed;
    const BYTE* bits;
    DWORD rowBytes;
    png_uint_32 width;
    png_uint_32 height;
    bool bottomUp;
    WORD bitCount;
    png_color palette[256];
    int paletteSize;
    BYTE* rgbRow;  // one RGB row for 16-bit images, width x 3 bytes
    PngWriteSettings settings;
};

void OnPngError(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngJob*>(png_get_error_ptr(png))->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, size_t count) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    bool taken = false;
    try {
        taken = job->sink->Write(data, count);
    } catch (...) {
    }
    if (!taken) {
        job->sinkFailed = true;
        png_error(png, "write failed");
    }
}

void OnPngFlush(png_structp) {}

const BYTE* RowAt(const PngJob* job, png_uint_32 y) {
    const png_uint_32 row = job->bottomUp ? job->height - 1 - y : y;
    return job->bits + static_cast<size_t>(row) * job->rowBytes;
}

// 5-5-5 words to red, green, blue bytes, each channel's top bits repeated into its low bits.
void Expand555(const BYTE* in, png_uint_32 width, BYTE* out) {
    for (png_uint_32 x = 0; x < width; ++x) {
        const unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[3 * x] = static_cast<BYTE>((r << 3) | (r >> 2));
        out[3 * x + 1] = static_cast<BYTE>((g << 3) | (g >> 2));
        out[3 * x + 2] = static_cast<BYTE>((b << 3) | (b >> 2));
    }
}

// The library calls in their order. No C++ object with a destructor may live in this frame:
// the library's errors leave it by longjmp.
PngWriteResult RunEncoder(PngJob* job) {
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
    if (!job->png) return PngWriteResult::LibraryFailed;
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_write_struct(&job->png, nullptr);
        return PngWriteResult::LibraryFailed;
    }
    if (setjmp(job->jump)) {
        png_destroy_write_struct(&job->png, &job->info);
        return job->sinkFailed ? PngWriteResult::SinkFailed : PngWriteResult::LibraryFailed;
    }
    png_set_write_fn(job->png, job, OnPngWrite, OnPngFlush);

    const bool indexed = job->bitCount <= 8;
    png_set_IHDR(job->png, job->info, job->width, job->height, indexed ? job->bitCount : 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_set_PLTE(job->png, job->info, job->palette, job->paletteSize);
        png_set_filter(job->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_filter(job->png, PNG_FILTER_TYPE_BASE, job->settings.filters);
    }
    png_set_compression_level(job->png, indexed ? Z_DEFAULT_COMPRESSION : job->settings.level);
    png_set_compression_strategy(job->png, indexed ? Z_DEFAULT_STRATEGY : job->settings.strategy);
    // Fewer, larger IDAT chunks: fewer calls into the sink.
    png_set_compression_buffer_size(job->png, 64 * 1024);
    png_write_info(job->png, job->info);

    if (job->bitCount == 24) png_set_bgr(job->png);
    if (job->bitCount == 32) {
        png_set_bgr(job->png);
        png_set_filler(job->png, 0, PNG_FILLER_AFTER);  // blue, green, red, unused
    }
    for (png_uint_32 y = 0; y < job->height; ++y) {
        const BYTE* row = RowAt(job, y);
        if (job->bitCount == 16) {
            Expand555(row, job->width, job->rgbRow);
            row = job->rgbRow;
        }
        png_write_row(job->png, const_cast<png_bytep>(row));
    }
    png_write_end(job->png, job->info);
    png_destroy_write_struct(&job->png, &job->info);
    return PngWriteResult::Written;
}

// A buffered sink on a file: libpng hands over each chunk in several small pieces.
class PngFileSink : public PngSink {
public:
    explicit PngFileSink(ExclusiveFile& file) : m_file(file) { m_buffer.reserve(kSize); }
    bool Write(const void* data, size_t count) override {
        if (m_failed) return false;
        if (m_buffer.size() + count > kSize && !Flush()) return false;
        if (count >= kSize) return m_failed = !m_file.Write(data, count), !m_failed;
        const BYTE* bytes = static_cast<const BYTE*>(data);
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
        return true;
    }
    bool Flush() {
        if (!m_failed && !m_buffer.empty()) m_failed = !m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return !m_failed;
    }

private:
    static constexpr size_t kSize = 256 * 1024;
    ExclusiveFile& m_file;
    std::vector<BYTE> m_buffer;
    bool m_failed = false;
};

}  // namespace

namespace {

// Fills the job from a packed image the writer takes; false for any other.
bool PrepareJob(const BITMAPINFOHEADER* dib, DWORD available, PngJob* job) {
    if (!dib) return false;
    const WORD bits = dib->biBitCount;
    if (dib->biSize < sizeof(BITMAPINFOHEADER) || dib->biSize > 0xFFFF || dib->biCompression != BI_RGB ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) || dib->biWidth <= 0 ||
        dib->biHeight == 0 || dib->biHeight == INT32_MIN)
        return false;
    DWORD rowBytes = 0;
    if (!DibRowBytesChecked(dib->biWidth, bits, &rowBytes)) return false;
    const uint64_t height = dib->biHeight < 0 ? -static_cast<int64_t>(dib->biHeight) : dib->biHeight;
    const WORD colors = DibColorCount(dib);
    const uint64_t needed = dib->biSize + uint64_t(colors) * 4 + uint64_t(rowBytes) * height;
    if (needed > 0xFFFFFFFFu || (available != 0 && needed > available)) return false;
    if (bits <= 8 && colors == 0) return false;
    if (!job) return true;

    std::memset(job, 0, sizeof *job);
    job->bits = DibBits(dib);
    job->rowBytes = rowBytes;
    job->width = static_cast<png_uint_32>(dib->biWidth);
    job->height = static_cast<png_uint_32>(height);
    job->bottomUp = dib->biHeight > 0;
    job->bitCount = bits;
    if (bits <= 8) {
        // Every index the rows can hold gets an entry: those beyond the image's table are
        // black, so that no decoder meets an index outside the palette.
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib) + (dib->biSize & 0xFFFF));
        job->paletteSize = 1 << bits;
        for (int i = 0; i < job->paletteSize && i < colors; ++i)
            job->palette[i] = png_color{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    }
    return true;
}

}  // namespace

PngWriteResult EncodePngDib(const BITMAPINFOHEADER* dib, DWORD available, PngSink& sink,
                            const PngWriteSettings& settings) {
    PngJob job;
    if (!PrepareJob(dib, available, &job)) return PngWriteResult::Unsupported;
    job.sink = &sink;
    job.settings = settings;
    std::vector<BYTE> rgbRow(job.bitCount == 16 ? static_cast<size_t>(job.width) * 3 : 0);
    job.rgbRow = rgbRow.data();
    return RunEncoder(&job);
}

SaveWriteResult WritePngPicture(const BITMAPINFO* picture, DWORD size, const std::string& path) {
    SaveWriteResult result;
    const BITMAPINFOHEADER* dib = picture ? &picture->bmiHeader : nullptr;
    const DWORD available = SaveReadableBytes(picture, size);
    if (!dib) {
        result.status = SaveWriteStatus::NoImage;
        return result;
    }
    // Refused before the file is touched: an existing file stays as it was.
    if (!PrepareJob(dib, available, nullptr)) {
        result.status = SaveWriteStatus::Unsupported;
        return result;
    }
    // Written beside the target and moved over it once whole: a failure leaves an existing
    // file as it was and no new one.
    ReplacingWrite replacing(path);
    ExclusiveFile file;
    if (!replacing.Begin() || !file.OpenUtf8(replacing.WritePath(), ExclusiveFile::Mode::WriteTruncate) ||
        !file.Seek(0)) {
        result.status = SaveWriteStatus::CreateFailed;
        return result;
    }
    PngFileSink sink(file);
    const PngWriteResult encoded = EncodePngDib(dib, available, sink);
    const bool flushed = sink.Flush();
    file.Close();
    if (encoded != PngWriteResult::Written || !flushed) {
        replacing.Abandon();
        result.status = SaveWriteStatus::WriteFailed;
        return result;
    }
    if (!replacing.Commit()) result.status = SaveWriteStatus::CreateFailed;
    return result;
}

void TellPngFailure(const SaveWriteResult& result, const std::string& path, void*) {
    switch (result.status) {
    case SaveWriteStatus::Written: break;
    case SaveWriteStatus::NoImage: ShowMessage(MessageOwner::MainWindow, "lpBI==NULL!", "", MB_OK); break;
    case SaveWriteStatus::Unsupported: ShowMessage(MessageOwner::MainWindow, kPngUnsupportedText, "", MB_OK); break;
    case SaveWriteStatus::CreateFailed:
        ShowMessage(MessageOwner::App, PngCreateFailedText(path).c_str(), "", MB_OK);
        break;
    default: ShowMessage(MessageOwner::App, PngWriteFailedText(path).c_str(), "", MB_OK); break;
    }
}
