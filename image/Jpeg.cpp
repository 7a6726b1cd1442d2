#include "image/Jpeg.h"

// The library's headers need FILE and size_t first.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "base/Messages.h"
#include "base/ReplacingWrite.h"
#include "base/Utf8Path.h"
#include "image/Globals.h"
#include "image/PackedDib.h"

// The packed rows are blue, green, red; libjpeg-turbo takes them so (JCS_EXT_BGR), without a
// copy per row. Both our builds of the library have it.
#ifndef JCS_EXTENSIONS
#error "the JPEG library must accept blue-green-red rows (JCS_EXT_BGR)"
#endif

namespace {

const char kJpegErrorCaption[] = "JPEG Library Error";

// The library's error manager with our exits: messages are kept for the user, errors come back
// to the writer instead of ending the program.
struct JpegErrorManager {
    jpeg_error_mgr pub;  // first, so that the library's pointer is ours
    jmp_buf jump;
    std::vector<std::string>* texts;
};

void KeepJpegText(j_common_ptr cinfo, const char* text) {
    const JpegErrorManager* err = reinterpret_cast<const JpegErrorManager*>(cinfo->err);
    // Called from inside the library: nothing may leave here as an exception.
    try {
        err->texts->push_back(text);
    } catch (...) {
    }
}

void OnJpegMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    KeepJpegText(cinfo, text);
}

void OnJpegError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Everything the compressor touches lives here, outside the frame that calls setjmp, so that
// nothing it needs after a longjmp is a local that the jump may have left stale.
struct JpegJob {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    FILE* file;
    const char* path;
    const JSAMPLE* bits;
    DWORD rowBytes;
    JDIMENSION width;
    JDIMENSION height;
    bool bottomUp;
};

enum JpegOutcome { JPEG_WRITTEN, JPEG_OPEN_FAILED, JPEG_LIBRARY_FAILED };

// The library calls in their order. No C++ object with a destructor may live in this frame:
// the library's errors leave it by longjmp.
JpegOutcome RunCompressor(JpegJob* job) {
    jpeg_compress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = OnJpegError;
    job->err.pub.output_message = OnJpegMessage;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(&job->cinfo);
        return JPEG_LIBRARY_FAILED;
    }
    jpeg_create_compress(cinfo);

#ifdef _WIN32
    job->file = OpenUtf8File(job->path, "wbc");  // commit to disk on flush
#else
    job->file = OpenUtf8File(job->path, "wb");
#endif
    if (!job->file) {
        jpeg_destroy_compress(cinfo);
        return JPEG_OPEN_FAILED;
    }
    jpeg_stdio_dest(cinfo, job->file);

    cinfo->image_width = job->width;
    cinfo->image_height = job->height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 100, TRUE);
    jpeg_start_compress(cinfo, FALSE);

    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION k = cinfo->next_scanline;
        const JDIMENSION row = job->bottomUp ? job->height - 1 - k : k;
        // Only the first width x 3 bytes of the row are read: never its padding.
        JSAMPROW pixels = const_cast<JSAMPROW>(job->bits + static_cast<size_t>(row) * job->rowBytes);
        jpeg_write_scanlines(cinfo, &pixels, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return JPEG_WRITTEN;
}

}  // namespace

SaveWriteResult WriteJpegPicture(const BITMAPINFO* picture, DWORD size, const std::string& path) {
    SaveWriteResult result;
    const BITMAPINFOHEADER* dib = picture ? &picture->bmiHeader : nullptr;
    if (!dib) {
        result.status = SaveWriteStatus::NoImage;
        return result;
    }
    const DWORD available = SaveReadableBytes(picture, size);
    // Only the layout that the writer reads: a plain header, no colour table, 24-bit rows, and
    // (when the block's size is known) all of them inside the block.
    const DWORD headerSize = dib->biSize;
    const uint64_t height = dib->biHeight < 0 ? -static_cast<int64_t>(dib->biHeight) : dib->biHeight;
    const uint64_t rowBytes = dib->biWidth > 0 ? ((static_cast<uint64_t>(dib->biWidth) * 24 + 31) >> 5) * 4 : 0;
    const uint64_t needed = headerSize + DibColorTableSize(dib) + rowBytes * height;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 0xFFFF || dib->biBitCount != 24 ||
        dib->biCompression != BI_RGB || DibColorCount(dib) != 0 || dib->biWidth < 0 ||
        rowBytes > 0xFFFFFFFFu || (available != 0 && needed > available)) {
        result.status = SaveWriteStatus::Unsupported;
        return result;
    }

    // Written beside the target and moved over it once whole: a failure leaves an existing
    // file as it was and no new one.
    ReplacingWrite replacing(path);
    if (!replacing.Begin()) {
        result.status = SaveWriteStatus::CreateFailed;
        return result;
    }

    JpegJob job;
    std::memset(&job, 0, sizeof job);
    job.err.texts = &result.libraryTexts;
    job.path = replacing.WritePath().c_str();
    job.bits = DibBits(dib);
    job.rowBytes = static_cast<DWORD>(rowBytes);
    job.width = static_cast<JDIMENSION>(dib->biWidth);
    job.height = static_cast<JDIMENSION>(height);
    job.bottomUp = dib->biHeight > 0;

    const JpegOutcome outcome = RunCompressor(&job);
    if (outcome == JPEG_OPEN_FAILED) {
        result.status = SaveWriteStatus::CreateFailed;
        return result;
    }
    // The library has flushed its buffer; only the close can still find the disk full. (An
    // error while the object was being made leaves no file.)
    const bool closed = job.file && std::fclose(job.file) == 0;
    if (outcome == JPEG_WRITTEN && !closed) {
        char text[JMSG_LENGTH_MAX];
        job.err.pub.msg_code = JERR_FILE_WRITE;
        (*job.err.pub.format_message)(reinterpret_cast<j_common_ptr>(&job.cinfo), text);
        KeepJpegText(reinterpret_cast<j_common_ptr>(&job.cinfo), text);
    }
    if (outcome != JPEG_WRITTEN || !closed) {  // the temporary file goes, the target stays
        result.status = SaveWriteStatus::LibraryFailed;
        return result;
    }
    if (!replacing.Commit()) result.status = SaveWriteStatus::CreateFailed;
    return result;
}

void TellJpegFailure(const SaveWriteResult& result, const std::string& path, void* asker) {
    // The library's texts come first, as it said them: a warning may come with a success.
    for (const std::string& text : result.libraryTexts)
        ShowMessage(MessageOwner::MainWindow, text.c_str(), kJpegErrorCaption, MB_OK | MB_ICONHAND, asker);
    switch (result.status) {
    case SaveWriteStatus::NoImage:
        ShowMessage(MessageOwner::MainWindow, "Nothing To Save!! Capture A Screen First!!", "Error", MB_OK);
        break;
    case SaveWriteStatus::Unsupported:
        ShowMessage(MessageOwner::MainWindow, "Only complete 24-bit images can be saved as JPEG!", "", MB_OK);
        break;
    case SaveWriteStatus::CreateFailed: ShowMessage(MessageOwner::MainWindow, "Can't Open File!", "", MB_OK); break;
    default: break;  // written, or the library's texts said it
    }
    (void)path;
}

bool WriteJpegFile(const char* path) {
    const BITMAPINFOHEADER* dib = g_lpDib ? &g_lpDib->bmiHeader : nullptr;
#ifdef _WIN32
    void* owner = GetActiveWindow();
#else
    void* owner = nullptr;
#endif
    const std::string target = path ? path : "";
    const SaveWriteResult result = WriteJpegPicture(g_lpDib, dib ? DibBlockSizeAt(dib) : 0, target);
    TellJpegFailure(result, target, owner);
    return result.Written();
}
