#!/usr/bin/env python3
"""Keeps the layers of the source tree pointing one way.

  scripts/check_layers.py                        includes, portable files and CMake links
  scripts/check_layers.py --keytrap-imports DLL  the DLLs that a built Keytrap.dll imports

Prints one line per offence and exits 1 when there is any. The table below is the one place
that says which folder may use which; tests/ and scripts/ may use everything.
"""

import fnmatch
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder -> the folders its files may include from (and its libraries link). An entry
# "folder/File.h" allows that one header of the folder, and the library behind it, alone.
MAY_USE = {
    "base": ["base"],
    "hotkeys": ["hotkeys", "base"],
    "hooklib": ["hooklib", "hotkeys", "base"],
    "framework": ["framework", "base"],
    "image": ["image", "base"],
    "capture": ["capture", "image", "framework", "base"],
    "edit": ["edit", "capture", "image", "framework", "base"],
    "app": ["app", "edit", "capture", "image", "hotkeys", "hooklib/Keytrap.h", "framework", "base"],
    # The run command's helper: a program of its own that finds Tessary by its names.
    "tools": ["tools", "base/WindowNames.h", "framework/HandleOwners.h"],
}

# Folder -> folders that only its Windows files may use: *_win.cpp and the folder's headers
# that nothing but such files include (and, for links, only its libraries named *_win).
WINDOWS_FILES_MAY_USE = {
    "image": ["framework"],
}

# Files that stay portable: they never include the platform's headers themselves but get its
# names through base/wintypes.h (the one file that includes <windows.h> for them). Patterns
# relative to the root; "image/" means the folder's files apart from its Windows files.
PORTABLE = ["base/", "hotkeys/", "hooklib/KeyMatch.*", "image/", "capture/CaptureRules.h",
            "app/PreviewRules.h", "app/PrintRules.h", "app/CommandLine.*", "app/SettingsLocation.*"]
PLATFORM_HEADER_GATE = "base/wintypes.h"
PLATFORM_HEADER = re.compile(r"^(windows|win[a-z0-9]*|mmsystem|commdlg|commctrl|shellapi)\.h$", re.I)

# Project library targets and the folder (or the one header) they stand for.
LIBRARIES = {
    "tessary_base": "base",
    "tessary_hotkeys": "hotkeys",
    "tessary_hotkeys_win": "hotkeys",
    "keytrap_match": "hooklib",
    "Keytrap": "hooklib",
    "keytrap_import": "hooklib/Keytrap.h",
    "tessary_framework": "framework",
    "tessary_image": "image",
    "tessary_image_win": "image",
    "tessary_capture": "capture",
    "tessary_app": "app",
    "tessary_app_rules": "app",
    "tessary_edit": "edit",
}

# What Keytrap.dll, loaded into every program that gets input, may import.
KEYTRAP_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}
KEYTRAP_NEVER_CALLS = re.compile(r"^MessageBox")  # it shows no messages

SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def rel(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def folder_of(relpath):
    return relpath.split("/", 1)[0]


def source_files(folder):
    for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXTENSIONS):
                yield rel(os.path.join(dirpath, name))


def includes_of(relpath):
    """(line number, bracket, name, resolved project path or None) per #include."""
    out = []
    with open(os.path.join(ROOT, relpath), encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, name = m.group(1), m.group(2)
            target = None
            if bracket == '"':
                beside = os.path.join(ROOT, os.path.dirname(relpath), name)
                if os.path.isfile(beside):
                    target = rel(os.path.normpath(beside))
                elif os.path.isfile(os.path.join(ROOT, name)) or folder_of(name) in MAY_USE:
                    target = os.path.normpath(name).replace(os.sep, "/")
            out.append((number, bracket, name, target))
    return out


def windows_files(folder, includes):
    """The folder's *_win.cpp files and the headers that only they (or such headers) include."""
    found = {f for f in includes if folder_of(f) == folder and f.endswith("_win.cpp")}
    headers = {f for f in includes if folder_of(f) == folder and f.endswith((".h", ".hpp"))}
    changed = True
    while changed:
        changed = False
        for header in sorted(headers - found):
            includers = {f for f, incs in includes.items()
                         if folder_of(f) == folder and any(t == header for _, _, _, t in incs)}
            if includers and includers <= found:
                found.add(header)
                changed = True
    return found


def allowed(source_folder, target, windows_file):
    uses = MAY_USE[source_folder]
    if folder_of(target) in uses or target in uses:
        return True
    return windows_file and folder_of(target) in WINDOWS_FILES_MAY_USE.get(source_folder, [])


def is_portable(relpath, windows):
    if relpath == PLATFORM_HEADER_GATE:
        return False
    for pattern in PORTABLE:
        if pattern.endswith("/"):
            if folder_of(relpath) + "/" == pattern and relpath not in windows:
                return True
        elif fnmatch.fnmatch(relpath, pattern):
            return True
    return False


def check_includes():
    includes = {}
    for folder in MAY_USE:
        for f in source_files(folder):
            includes[f] = includes_of(f)
    windows = set()
    for folder in MAY_USE:
        windows |= windows_files(folder, includes)
    errors = []
    for f, incs in includes.items():
        folder = folder_of(f)
        for number, bracket, name, target in incs:
            if target and not allowed(folder, target, f in windows):
                errors.append(f'{f}:{number}: include "{name}" not allowed from {folder}/')
            if not target and PLATFORM_HEADER.match(os.path.basename(name)) and is_portable(f, windows):
                errors.append(f"{f}:{number}: include {bracket}{name}{'>' if bracket == '<' else chr(34)}"
                              f" in a portable file (use {PLATFORM_HEADER_GATE})")
    return errors, len(includes)


def cmake_calls(relpath, command):
    """(line number, arguments) of each call of a CMake command in a CMakeLists.txt."""
    with open(os.path.join(ROOT, relpath), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"#[^\n]*", "", text)  # comments; no quoted # in our CMake files
    for m in re.finditer(r"\b" + command + r"\s*\(([^)]*)\)", text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1).split()


def check_cmake():
    errors = []
    compiled_in = {}
    keywords = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "debug",
                "optimized", "general", "STATIC", "SHARED", "OBJECT", "MODULE", "WIN32",
                "EXCLUDE_FROM_ALL"}
    links = 0
    for folder in MAY_USE:
        cmake = f"{folder}/CMakeLists.txt"
        if not os.path.isfile(os.path.join(ROOT, cmake)):
            continue
        for number, args in cmake_calls(cmake, "target_link_libraries"):
            library = args[0]
            for dep in args[1:]:
                stands_for = LIBRARIES.get(dep)
                if dep in keywords or stands_for is None:
                    continue
                links += 1
                windows_lib = library.endswith("_win")
                if not allowed(folder, stands_for, windows_lib):
                    what = stands_for if "." in stands_for else stands_for + "/"
                    errors.append(f"{cmake}:{number}: library {library} links {dep} ({what}),"
                                  f" not allowed from {folder}/")
        # Each source file is compiled into one library, of its own folder.
        for command in ("add_library", "add_executable", "target_sources"):
            for number, args in cmake_calls(cmake, command):
                for arg in args[1:]:
                    if arg in keywords or not arg.endswith((".c", ".cpp")):
                        continue
                    path = arg.replace("${CMAKE_SOURCE_DIR}", ROOT).replace("${CMAKE_CURRENT_SOURCE_DIR}",
                                                                              os.path.join(ROOT, folder))
                    if not os.path.isabs(path):
                        path = os.path.join(ROOT, folder, path)
                    source = rel(os.path.normpath(path))
                    if folder_of(source) != folder:
                        errors.append(f"{cmake}:{number}: {args[0]} compiles {source} of another folder")
                    if source in compiled_in and compiled_in[source] != args[0]:
                        errors.append(f"{cmake}:{number}: {source} compiled into both"
                                      f" {compiled_in[source]} and {args[0]}")
                    compiled_in.setdefault(source, args[0])
    return errors, links


def check_keytrap_imports(dll):
    objdump = os.environ.get("OBJDUMP", "i686-w64-mingw32-objdump")
    try:
        dump = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        return [f"{dll}: cannot read its imports: {e}"]
    errors = []
    names = []
    current = None
    for line in dump.splitlines():
        m = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if m:
            current = m.group(1)
            names.append(current)
            if current.lower() not in KEYTRAP_DLLS:
                errors.append(f"{os.path.basename(dll)} imports {current}: only KERNEL32, USER32 and"
                              " msvcrt are allowed")
            continue
        m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if current and m and KEYTRAP_NEVER_CALLS.match(m.group(1)):
            errors.append(f"{os.path.basename(dll)} imports {m.group(1)} from {current}: it shows no messages")
    if not names:
        errors.append(f"{dll}: no import table found")
    else:
        print("imports: " + ", ".join(names))
    return errors


def main(argv):
    if len(argv) == 3 and argv[1] == "--keytrap-imports":
        errors = check_keytrap_imports(argv[2])
    elif len(argv) == 1:
        include_errors, files = check_includes()
        link_errors, links = check_cmake()
        errors = include_errors + link_errors
        print(f"layers: {files} files and {links} project links checked")
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for e in errors:
        print(e)
    print(f"{len(errors)} not allowed" if errors else "ok")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
