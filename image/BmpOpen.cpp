#include "image/BmpOpen.h"

#include "base/Messages.h"
#include "image/Dib.h"

#include <memory>

const char kNoImageText[] = "oDIB->m_lpBI==NULL!";

CDibBlock OpenBmpFile(const std::string& path) {
    std::unique_ptr<CDib> dib(new CDib);
    if (!dib->ReadAndValidate(path)) {
        // It has told the user why, except when a compressed picture, which only its full read
        // can give, passed the header's checks and the memory left could not hold it.
        if (dib->m_hDIB && dib->Refusal() == DibRefusal::TooLarge)
            ShowMessage(MessageOwner::App, kPictureTooLargeText, "", MB_OK);
        return CDibBlock();
    }

    // The validation's full read is the block (read again only when it gave none), so that a
    // large picture is never held twice. The block must hold every byte its header describes,
    // and everything the drawing call reads from it, before any drawing reads it.
    CDibBlock block(dib->m_hDIBFull);
    dib->m_hDIBFull = nullptr;
    if (!block) block.Reset(dib->LoadPacked(path));
    if (!block && dib->Refusal() == DibRefusal::TooLarge) {
        ShowMessage(MessageOwner::App, kPictureTooLargeText, "", MB_OK);
        return CDibBlock();
    }
    const auto* info = static_cast<const BITMAPINFO*>(DibLock(block.Get()));
    DWORD total = 0;
    const bool whole = info && DibTotalSizeChecked(&info->bmiHeader, &total) && total <= DibBlockSize(block.Get()) &&
                       DibHoldsWhatDrawingReads(&info->bmiHeader, DibBlockSize(block.Get()));
    if (info) DibUnlock(block.Get());
    if (!whole) {
        ShowMessage(MessageOwner::App, kNoImageText, "", MB_OK);
        return CDibBlock();
    }
    return block;
}
