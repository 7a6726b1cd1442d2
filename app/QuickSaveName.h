// The name a quick save (CTRL+S) is written under: "Tessary 2026-12-31 17-01-02" and the type's
// extension, in the folder given; a name already taken gets a counter, " (2)", " (3)", ..., so
// that two saves in one second make two files and no file is ever written over. Portable.
#pragma once

#include <functional>
#include <string>

struct ClockTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The name without its folder and extension; counter 1 adds nothing, 2 and up add " (n)".
std::wstring QuickSaveTitle(const ClockTime& time, int counter);

// The first free name: folder (with or without its final '\'), title and the extension of type
// (image/SaveFile.h's types). exists answers whether a path is taken. The title alone (no
// folder, no extension) goes to *title. Empty when no counter up to a bound is free.
std::wstring QuickSavePath(const std::wstring& folder, const ClockTime& time, int type,
                           const std::function<bool(const std::wstring&)>& exists, std::wstring* title);
