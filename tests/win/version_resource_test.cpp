// Both deliverables carry the project's one version, as the platform shows it in a file's
// properties and as installers read it: the fixed numbers and the texts of the version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TessaryVersion.h"

namespace {

std::string Beside(const char* file) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + file;
}

struct VersionInfo {
    bool found = false;
    DWORD fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
    std::string fileVersion, productVersion, productName, originalName;
};

VersionInfo ReadVersion(const std::string& path) {
    VersionInfo info;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return info;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return info;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return info;
    info.found = fixed->dwSignature == 0xFEEF04BD;
    info.fileMS = fixed->dwFileVersionMS;
    info.fileLS = fixed->dwFileVersionLS;
    info.productMS = fixed->dwProductVersionMS;
    info.productLS = fixed->dwProductVersionLS;
    auto text = [&](const char* name) {
        char* value = nullptr;
        UINT chars = 0;
        const std::string key = std::string("\\StringFileInfo\\040904e4\\") + name;
        if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) || !value) return std::string();
        return std::string(value);
    };
    info.fileVersion = text("FileVersion");
    info.productVersion = text("ProductVersion");
    info.productName = text("ProductName");
    info.originalName = text("OriginalFilename");
    return info;
}

TEST(VersionResource, BothBinariesCarryTheProjectsVersion) {
    const DWORD numbers[] = {TESSARY_VERSION_NUMBERS};
    const DWORD ms = MAKELONG(numbers[1], numbers[0]), ls = MAKELONG(numbers[3], numbers[2]);
    for (const char* file : {"Tessary.exe", "Keytrap.dll"}) {
        SCOPED_TRACE(file);
        const VersionInfo info = ReadVersion(Beside(file));
        ASSERT_TRUE(info.found) << "a version resource";
        EXPECT_EQ(ms, info.fileMS);
        EXPECT_EQ(ls, info.fileLS);
        EXPECT_EQ(ms, info.productMS);
        EXPECT_EQ(ls, info.productLS);
        EXPECT_EQ(TESSARY_VERSION, info.fileVersion);
        EXPECT_EQ(TESSARY_VERSION, info.productVersion);
        EXPECT_EQ("Tessary", info.productName);
        EXPECT_EQ(file, info.originalName);
    }
}

TEST(VersionResource, TheAboutTextShowsTheSameVersion) {
    HMODULE program = LoadLibraryExA(Beside("Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(100), RT_DIALOG);
    ASSERT_NE(nullptr, found) << "the About box's template";
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(program, found)));
    const DWORD size = SizeofResource(program, found);
    // The template's texts are UTF-16; the About line is ASCII.
    std::wstring wanted;
    for (const char* c = "Tessary Version " TESSARY_VERSION; *c; ++c) wanted += static_cast<wchar_t>(*c);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes), size / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, text.find(wanted + L'\0'));
    FreeLibrary(program);
}

}  // namespace
