// The remembered settings: every stored value is checked on its way in, a damaged or partial
// record gives the defaults of the values it damages and keeps the sound ones.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Settings.h"

namespace {

using Record = std::map<std::wstring, StoredValue>;

// Runs a record through SettingsFromStore as if it were the real store. A name the record lacks is
// answered with a default StoredValue, so a test lists only the values it cares about.
Settings Read(const Record& record) {
    return SettingsFromStore([&](const wchar_t* name) {
        auto it = record.find(name);
        return it == record.end() ? StoredValue() : it->second;
    });
}

// A stored value that is neither a usable number nor text. The damaged cases give it to a number
// setting and to a folder setting.
StoredValue Other() {
    StoredValue v;
    v.kind = StoredValue::Other;
    return v;
}

TEST(Settings, NothingStoredGivesTheStartValues) {
    const Settings s = Read({});
    EXPECT_EQ(24, s.colorDepth);
    EXPECT_EQ(0, s.delaySeconds);
    EXPECT_FALSE(s.includePointer);
    EXPECT_EQ(L"", s.saveFolder);
    EXPECT_EQ(1, s.saveType);
    EXPECT_EQ(L"", s.openFolder);
}

// Every value chosen here differs from its start value (16 against 24, 4 against 1 and so on), so
// a setting lost on the way out or on the way in shows up as its default.
TEST(Settings, WhatIsWrittenIsReadBack) {
    Settings chosen;
    chosen.colorDepth = 16;
    chosen.delaySeconds = 5;
    chosen.includePointer = true;
    // The two characters after the last backslash lie outside ASCII and outside the Western code
    // pages, so a detour through narrow text would damage them.
    chosen.saveFolder = L"C:\\Bilder\\\u65e5\u672c";
    chosen.saveType = 4;
    chosen.openFolder = L"D:\\";
    Record record;
    // Both directions share the names: what ForEachStoredValue calls a value is what
    // SettingsFromStore must ask for, or Read finds nothing under it.
    ForEachStoredValue(chosen, [&](const wchar_t* name, const StoredValue& v) { record[name] = v; });
    const Settings s = Read(record);
    EXPECT_EQ(16, s.colorDepth);
    EXPECT_EQ(5, s.delaySeconds);
    EXPECT_TRUE(s.includePointer);
    EXPECT_EQ(chosen.saveFolder, s.saveFolder);
    EXPECT_EQ(4, s.saveType);
    EXPECT_EQ(L"D:\\", s.openFolder);
}

// Each damaged value falls back to its own default; a sound value beside it is kept.
TEST(Settings, EachDamagedValueGivesItsDefault) {
    // One entry is one damaged value. The numbers lie just outside the allowed sets or are what a
    // negative number becomes in 32 bits: 0xFFFFFFF8 is -8, 0xFFFFFFFF is -1. The text with the
    // zero inside is built with its length, 6, because a plain literal would end at C:\a and pass
    // as a sound folder.
    const struct {
        const wchar_t* name;
        StoredValue value;
    } damaged[] = {
        {L"ColorDepth", StoredValue::OfNumber(32)},
        {L"ColorDepth", StoredValue::OfNumber(0)},
        {L"ColorDepth", StoredValue::OfNumber(0xFFFFFFF8ul)},
        {L"ColorDepth", StoredValue::OfText(L"8")},
        {L"ColorDepth", Other()},
        {L"Delay", StoredValue::OfNumber(4)},
        {L"Delay", StoredValue::OfNumber(0xFFFFFFFFul)},
        {L"IncludePointer", StoredValue::OfNumber(2)},
        {L"SaveType", StoredValue::OfNumber(0)},
        {L"SaveType", StoredValue::OfNumber(5)},
        {L"SaveFolder", StoredValue::OfNumber(1)},
        {L"SaveFolder", StoredValue::OfText(L"")},
        {L"SaveFolder", StoredValue::OfText(std::wstring(L"C:\\a\0b", 6))},
        {L"SaveFolder", StoredValue::OfText(L"C:\\a\nb")},
        {L"SaveFolder", StoredValue::OfText(std::wstring(kMaxStoredFolder + 1, L'a'))},
        {L"OpenFolder", Other()},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        // A full record of sound values, none equal to its default, so that a kept value and a
        // fallen-back one can't be confused.
        Record record = {{L"ColorDepth", StoredValue::OfNumber(8)},     {L"Delay", StoredValue::OfNumber(3)},
                         {L"IncludePointer", StoredValue::OfNumber(1)}, {L"SaveType", StoredValue::OfNumber(2)},
                         {L"SaveFolder", StoredValue::OfText(L"C:\\s")}, {L"OpenFolder", StoredValue::OfText(L"C:\\o")}};
        // Replaces the sound entry of that name; the other five stay as they are.
        record[d.name] = d.value;
        const Settings s = Read(record);
        const Settings defaults;
        const std::wstring n = d.name;
        // Only the damaged name expects its default. With Delay stored as 4, for example,
        // delaySeconds must be 0 while colorDepth stays 8 and saveType stays 2.
        EXPECT_EQ(n == L"ColorDepth" ? defaults.colorDepth : 8, s.colorDepth);
        EXPECT_EQ(n == L"Delay" ? defaults.delaySeconds : 3, s.delaySeconds);
        EXPECT_EQ(n == L"IncludePointer" ? defaults.includePointer : true, s.includePointer);
        EXPECT_EQ(n == L"SaveType" ? defaults.saveType : 2, s.saveType);
        EXPECT_EQ(n == L"SaveFolder" ? defaults.saveFolder : L"C:\\s", s.saveFolder);
        EXPECT_EQ(n == L"OpenFolder" ? defaults.openFolder : L"C:\\o", s.openFolder);
    }
}

// Each allowed value is read from a record that holds nothing else, so accepting it can't depend
// on another setting being present.
TEST(Settings, EveryAllowedValueIsKept) {
    for (int depth : {4, 8, 16, 24}) EXPECT_EQ(depth, Read({{L"ColorDepth", StoredValue::OfNumber(depth)}}).colorDepth);
    for (int delay : {0, 3, 5, 10}) EXPECT_EQ(delay, Read({{L"Delay", StoredValue::OfNumber(delay)}}).delaySeconds);
    for (int type : {1, 2, 3, 4}) EXPECT_EQ(type, Read({{L"SaveType", StoredValue::OfNumber(type)}}).saveType);
}

// Text counts as a number only when it is digits from end to end. Leading zeros stay decimal, so
// 010 is 10 and not octal 8; a sign, a trailing space or a hex prefix spoils it. 9999999999 is
// beyond the 32-bit limit of 4294967295. Empty text counts as missing, not as damaged.
TEST(Settings, NumbersStoredAsText) {
    const struct {
        const wchar_t* text;
        StoredValue::Kind kind;
        unsigned long number;
    } cases[] = {
        {L"", StoredValue::Missing, 0},  {L"8", StoredValue::Number, 8},    {L"010", StoredValue::Number, 10},
        {L"-1", StoredValue::Other, 0},  {L"8 ", StoredValue::Other, 0},    {L"0x10", StoredValue::Other, 0},
        {L"9999999999", StoredValue::Other, 0},
    };
    for (const auto& c : cases) {
        const StoredValue v = NumberFromText(c.text);
        EXPECT_EQ(c.kind, v.kind) << "text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
        // The number means something only for the kind Number; the zeros in the other rows are
        // fillers and are not compared.
        if (c.kind == StoredValue::Number) {
            EXPECT_EQ(c.number, v.number);
        }
    }
}

// A folder is kept only when it is a whole path: a relative one would be taken from whatever the
// current folder is (the system folder for a start at sign-in).
TEST(Settings, OnlyWholeFoldersAreKept) {
    const struct {
        const wchar_t* folder;
        bool kept;
    } cases[] = {
        {L"C:\\Users\\me\\Pictures", true}, {L"c:/shots", true},       {L"Z:\\", true},
        {L"\\\\server\\share\\shots", true}, {L"\\\\?\\C:\\long", true},
        {L"shots", false},                  {L"shots\\today", false},  {L".\\shots", false},
        {L"..\\shots", false},            {L"\\shots", false},        {L"C:shots", false},
        {L"C:", false},                     {L"\\\\", false},          {L"1:\\shots", false},
    };
    for (const auto& c : cases) {
        const std::wstring folder = c.folder;
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        for (const wchar_t* name : {L"SaveFolder", L"OpenFolder"}) {
            const Settings s = Read({{name, StoredValue::OfText(folder)}});
            // Both branches are members of s, so the reference binds to the member itself and
            // stays valid as long as s does.
            const std::wstring& read = std::wstring(name) == L"SaveFolder" ? s.saveFolder : s.openFolder;
            // A refused folder reads as empty, which is the default of both folder settings.
            EXPECT_EQ(c.kept ? folder : std::wstring(), read) << (name[0] == L'S' ? "SaveFolder" : "OpenFolder");
        }
    }
}

TEST(Settings, FolderOfAPath) {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Pictures\\a.bmp", L"C:\\Pictures"}, {L"C:\\a.bmp", L"C:\\"},      {L"a.bmp", L""},
        {L"\\\\server\\share\\a", L"\\\\server\\share"}, {L"C:/x/y.png", L"C:/x"}, {L"\\a", L"\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.folder), FolderOfPath(c.path));
}

}  // namespace
