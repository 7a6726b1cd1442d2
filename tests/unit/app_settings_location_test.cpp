// Where settings live: Tessary.ini beside the program makes a portable copy; without it (or
// with the file elsewhere) the current user's registry key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/SettingsLocation.h"

namespace {

// Each case sets up a pretend disk and names the one location it must lead to. The ini file counts
// only in the program's own folder, so neither the folder above nor one below will do.
TEST(SettingsLocation, IniBesideTheProgramElseTheRegistry) {
    const struct {
        const wchar_t* program;
        // The only files that exist in this case. They are matched as exact strings, so the path
        // asked for must keep the program's own slashes: D:/portable/ has to stay D:/portable/.
        std::set<std::wstring> files;
        bool ini;
        const wchar_t* iniPath;
    } cases[] = {
        {L"C:\\Tools\\Tessary\\Tessary.exe", {L"C:\\Tools\\Tessary\\Tessary.ini"}, true, L"C:\\Tools\\Tessary\\Tessary.ini"},
        {L"C:\\Tools\\Tessary\\Tessary.exe", {}, false, L""},
        {L"C:\\Tools\\Tessary\\Tessary.exe", {L"C:\\Tools\\Tessary.ini"}, false, L""},          // the folder above
        {L"C:\\Tools\\Tessary\\Tessary.exe", {L"C:\\Tools\\Tessary\\Sub\\Tessary.ini"}, false, L""},
        {L"E:\\Tessary.exe", {L"E:\\Tessary.ini"}, true, L"E:\\Tessary.ini"},
        {L"\\\\host\\share\\Tessary.exe", {L"\\\\host\\share\\Tessary.ini"}, true, L"\\\\host\\share\\Tessary.ini"},
        {L"D:/portable/Tessary.exe", {L"D:/portable/Tessary.ini"}, true, L"D:/portable/Tessary.ini"},
        {L"Tessary.exe", {L"Tessary.ini"}, false, L""},  // no folder known: the registry
        {L"", {L"Tessary.ini"}, false, L""},
    };
    for (const auto& c : cases) {
        // The trace needs narrow text, so each wide character is cut to a char; these paths are
        // plain ASCII and lose nothing.
        SCOPED_TRACE(std::string(c.program, c.program + std::wstring(c.program).size()));
        const SettingsLocation at =
            ChooseSettingsLocation(c.program, [&](const std::wstring& file) { return c.files.count(file) > 0; });
        EXPECT_EQ(c.ini ? SettingsStore::IniFile : SettingsStore::Registry, at.store);
        EXPECT_EQ(std::wstring(c.iniPath), at.iniPath);
        // Just one of the two places is filled in: a portable copy gets an empty registry key.
        EXPECT_EQ(c.ini ? std::wstring() : std::wstring(L"Software\\Tessary"), at.registryKey);
    }
}

TEST(SettingsLocation, AsksOnlyForTheFileBesideTheProgram) {
    std::set<std::wstring> asked;
    ChooseSettingsLocation(L"C:\\Programs\\Tessary\\Tessary.exe", [&](const std::wstring& file) {
        asked.insert(file);
        return false;
    });
    // A set ignores repeats, so asking twice for this file would pass, but asking for another
    // path, or for none, fails.
    EXPECT_EQ(std::set<std::wstring>{L"C:\\Programs\\Tessary\\Tessary.ini"}, asked);
}

}  // namespace
