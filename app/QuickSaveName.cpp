/*
 * Builds a time-stamped title and tries it in the folder through the caller's exists, raising the
 * counter until a path is free. The time stays fixed during the search, so only the counter tells
 * the candidates apart.
 */
#include "app/QuickSaveName.h"

#include "image/SaveFile.h"


namespace {
const int kMaxCounter = 10000;
}

namespace {
// n in decimal, at least `digits` wide with leading zeros.
void AppendNumber(std::wstring* text, int n, int digits) {
    std::wstring number;
    // The body runs before the test so that 0 still gives one digit; 7 at two digits gives "7"
    // here and "07" after the padding.
    do {
        number.insert(number.begin(), static_cast<wchar_t>(L'0' + n % 10));
        n /= 10;
    } while (n > 0);
    while (static_cast<int>(number.size()) < digits) number.insert(number.begin(), L'0');
    *text += number;
}
}  // namespace

std::wstring QuickSaveTitle(const ClockTime& t, int counter) {
    std::wstring title = L"Tessary ";
    AppendNumber(&title, t.year, 4);
    title += L'-';
    AppendNumber(&title, t.month, 2);
    title += L'-';
    AppendNumber(&title, t.day, 2);
    title += L' ';
    AppendNumber(&title, t.hour, 2);
    title += L'-';
    AppendNumber(&title, t.minute, 2);
    title += L'-';
    AppendNumber(&title, t.second, 2);
    if (counter > 1) {
        title += L" (";
        AppendNumber(&title, counter, 1);
        title += L')';
    }
    return title;
}

std::wstring QuickSavePath(const std::wstring& folder, const ClockTime& time, int type,
                           const std::function<bool(const std::wstring&)>& exists, std::wstring* title) {
    std::wstring base = folder;
    // An empty folder gets no separator, which would turn the bare name into a path from the
    // drive's root.
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    const std::string ext = SaveExtension(type);
    const std::wstring extension(ext.begin(), ext.end());
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        const std::wstring name = QuickSaveTitle(time, counter);
        const std::wstring path = base + name + extension;
        if (!exists(path)) {
            // Set only on success, with any counter included, so it matches the name in the
            // returned path.
            if (title) *title = name;
            return path;
        }
    }
    return std::wstring();
}
