// The quick save's automatic name: the date and time, the type's extension, and a counter when
// the name of that second is taken, so that no file is written over.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/QuickSaveName.h"
#include "image/SaveFile.h"

namespace {

const ClockTime kNewYearsEve{2026, 12, 31, 17, 1, 2};

TEST(QuickSaveName, DateAndTimeAndTheTypesExtension) {
    const struct {
        int type;
        const wchar_t* path;
    } cases[] = {
        {SAVE_PNG, L"C:\\Pics\\Tessary 2026-12-31 17-01-02.png"},
        {SAVE_BMP, L"C:\\Pics\\Tessary 2026-12-31 17-01-02.bmp"},
        {SAVE_JPEG, L"C:\\Pics\\Tessary 2026-12-31 17-01-02.jpg"},
        {SAVE_GIF, L"C:\\Pics\\Tessary 2026-12-31 17-01-02.gif"},
    };
    for (const auto& c : cases) {
        std::wstring title;
        EXPECT_EQ(std::wstring(c.path), QuickSavePath(L"C:\\Pics", kNewYearsEve, c.type, [](const std::wstring&) { return false; }, &title));
        EXPECT_EQ(L"Tessary 2026-12-31 17-01-02", title);
    }
    // A folder given with its final backslash (a drive's root) gets no second one.
    EXPECT_EQ(L"D:\\Tessary 2027-01-05 09-08-07.png",
              QuickSavePath(L"D:\\", ClockTime{2027, 1, 5, 9, 8, 7}, SAVE_PNG, [](const std::wstring&) { return false; }, nullptr));
}

TEST(QuickSaveName, ATakenNameGetsTheNextCounter) {
    std::set<std::wstring> taken;
    auto exists = [&](const std::wstring& p) { return taken.count(p) != 0; };
    const wchar_t* expected[] = {
        L"C:\\P\\Tessary 2026-12-31 17-01-02.png",
        L"C:\\P\\Tessary 2026-12-31 17-01-02 (2).png",
        L"C:\\P\\Tessary 2026-12-31 17-01-02 (3).png",
    };
    for (const wchar_t* e : expected) {
        const std::wstring path = QuickSavePath(L"C:\\P", kNewYearsEve, SAVE_PNG, exists, nullptr);
        EXPECT_EQ(std::wstring(e), path);
        taken.insert(path);
    }
    // Another type's file of that second takes nothing from this one.
    EXPECT_EQ(L"C:\\P\\Tessary 2026-12-31 17-01-02.bmp", QuickSavePath(L"C:\\P", kNewYearsEve, SAVE_BMP, exists, nullptr));
    // With every name taken there is none, never one written over.
    EXPECT_EQ(L"", QuickSavePath(L"C:\\P", kNewYearsEve, SAVE_PNG, [](const std::wstring&) { return true; }, nullptr));
}

}  // namespace
