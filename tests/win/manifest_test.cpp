// The application manifest as the loader finds it: Tessary.exe carries resource 1 of type
// RT_MANIFEST declaring system DPI awareness; Keytrap.dll carries no manifest at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "TessaryVersion.h"

namespace {

// The program's folder: the test programs sit beside the deliverables.
std::string Beside(const char* file) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + file;
}

BOOL CALLBACK CountName(HMODULE, LPCSTR, LPSTR name, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    // Only the loader's own identifier counts as the program's manifest.
    if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) != 1) *reinterpret_cast<int*>(count) += 100;
    return TRUE;
}

class Module {
public:
    explicit Module(const std::string& path)
        : m_module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module() {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE Get() const { return m_module; }
    int Manifests() const {
        int count = 0;
        EnumResourceNamesA(m_module, RT_MANIFEST, CountName, reinterpret_cast<LONG_PTR>(&count));
        return count;
    }
    std::string Manifest() const {
        HRSRC found = FindResourceA(m_module, MAKEINTRESOURCEA(1), RT_MANIFEST);
        HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
        const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        return text ? std::string(text, SizeofResource(m_module, found)) : std::string();
    }

private:
    HMODULE m_module;
};

// The text between <tag ...> and </tag>, and the tag's attributes; empty when absent.
std::string Element(const std::string& xml, const std::string& tag, std::string* attributes = nullptr) {
    const size_t open = xml.find("<" + tag);
    if (open == std::string::npos) return "";
    const size_t end = xml.find('>', open);
    const size_t close = xml.find("</" + tag + ">", end);
    if (end == std::string::npos || close == std::string::npos) return "";
    if (attributes) *attributes = xml.substr(open + tag.size() + 1, end - open - tag.size() - 1);
    return xml.substr(end + 1, close - end - 1);
}

TEST(Manifest, TessaryDeclaresSystemDpiAwareness) {
    Module program(Beside("Tessary.exe"));
    ASSERT_NE(nullptr, program.Get());
    EXPECT_EQ(1, program.Manifests()) << "one manifest, resource 1";
    const std::string xml = program.Manifest();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(0u, xml.find("<?xml")) << "the manifest is the resource's whole text";
    EXPECT_NE(std::string::npos, xml.find("manifestVersion=\"1.0\""));
    std::string attributes;
    const std::string settings = Element(Element(xml, "application", &attributes), "windowsSettings");
    EXPECT_NE(std::string::npos, attributes.find("urn:schemas-microsoft-com:asm.v3"));
    std::string dpiAttributes;
    EXPECT_EQ("true", Element(settings, "dpiAware", &dpiAttributes)) << "system awareness, not per monitor";
    EXPECT_NE(std::string::npos, dpiAttributes.find("http://schemas.microsoft.com/SMI/2005/WindowsSettings"));
    EXPECT_EQ("", Element(settings, "dpiAwareness")) << "no per-monitor declaration that would override it";
}

// The assembly's version is the program's, and the manifest asks for no execution level: a
// 32-bit program without one has a standard user's writes under the Windows folder (where
// keydat.dat lives) redirected to the user's own store instead of refused, and is never
// started elevated, which a per-user install must not need.
TEST(Manifest, TessaryNamesItsVersionAndAsksForNoExecutionLevel) {
    Module program(Beside("Tessary.exe"));
    ASSERT_NE(nullptr, program.Get());
    const std::string xml = program.Manifest();
    std::string identity;
    Element(xml + "</assemblyIdentity>", "assemblyIdentity", &identity);
    EXPECT_NE(std::string::npos, identity.find("version=\"" TESSARY_VERSION_QUAD "\"")) << identity;
    EXPECT_EQ(0u, std::string(TESSARY_VERSION_QUAD).find(TESSARY_VERSION ".")) << "the same number as the program's";
    EXPECT_EQ(std::string::npos, xml.find("requestedExecutionLevel"));
    EXPECT_EQ(std::string::npos, xml.find("trustInfo"));
}

TEST(Manifest, KeytrapCarriesNone) {
    Module library(Beside("Keytrap.dll"));
    ASSERT_NE(nullptr, library.Get());
    EXPECT_EQ(0, library.Manifests());
}

}  // namespace
