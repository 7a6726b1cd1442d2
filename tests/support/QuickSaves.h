// The files of Tessary's quick save (CTRL+S): "Tessary <date> <time>..." in a folder, by default
// the user's Pictures folder.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <set>
#include <string>

namespace tessary_e2e {

inline std::string PicturesFolder() {
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// The quick saves' files of a folder with this extension.
inline std::set<std::string> QuickSaves(const std::string& folder, const char* ext) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\Tessary *" + ext).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

inline void DeleteQuickSaves(const std::string& folder) {
    for (const char* ext : {".png", ".bmp", ".jpg", ".gif"})
        for (const std::string& name : QuickSaves(folder, ext)) DeleteFileA((folder + "\\" + name).c_str());
}

}  // namespace tessary_e2e
