#include "app/QuickSaveName.h"

#include "image/SaveFile.h"

#include <cstdio>

namespace {
const int kMaxCounter = 10000;
}

std::wstring QuickSaveTitle(const ClockTime& t, int counter) {
    char text[64];
    std::snprintf(text, sizeof text, "Tessary %04d-%02d-%02d %02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string title = text;
    if (counter > 1) title += " (" + std::to_string(counter) + ")";
    return std::wstring(title.begin(), title.end());
}

std::wstring QuickSavePath(const std::wstring& folder, const ClockTime& time, int type,
                           const std::function<bool(const std::wstring&)>& exists, std::wstring* title) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    const std::string ext = SaveExtension(type);
    const std::wstring extension(ext.begin(), ext.end());
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        const std::wstring name = QuickSaveTitle(time, counter);
        const std::wstring path = base + name + extension;
        if (!exists(path)) {
            if (title) *title = name;
            return path;
        }
    }
    return std::wstring();
}
