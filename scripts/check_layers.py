#!/usr/bin/env python3
"""Keeps the layers of the source tree pointing one way.

  scripts/check_layers.py                        includes, portable files, CMake links, and
                                                 the one writer of each block of shared state
  scripts/check_layers.py --keytrap-imports DLL  the DLLs that a built Keytrap.dll imports

Prints one line per offence and exits 1 when there is any. The table below is the one place
that says which folder may use which; tests/ and scripts/ may use everything. WRITERS says which
files may assign each process-wide variable that several layers read.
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
    "tools": ["tools", "base/WindowNames.h", "base/MainWindowFind.h", "framework/HandleOwners.h"],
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
            "app/PreviewRules.h", "app/PrintRules.h", "app/CommandLine.*", "app/SettingsLocation.*",
            "app/Settings.*", "app/QuickSaveName.*"]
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

# Process-wide state read across layers -> (the file that defines it, the files that may
# assign it besides[, files of other folders it is shared with]). The definition and every
# writer sit in the folder of the part that owns the state, apart from the sharers named; any
# other file that assigns it (=, a compound assignment, ++/--, or its address handed on with &,
# a member of it too) is an offence. tests/ may write anything.
WRITERS = {
    # The current image: its owner, the file header's one setter and the conversions' end.
    "g_hDib": ("image/Globals.cpp", ["image/CurrentImage.cpp"]),
    "g_lpDib": ("image/Globals.cpp", ["image/CurrentImage.cpp", "image/ScreenConvert_win.cpp"]),
    "g_dwDibSize": ("image/Globals.cpp", ["image/PackedDib.cpp", "image/CurrentImage_win.cpp"]),
    "g_bmfHeader": ("image/Globals.cpp", ["image/PackedDib.cpp", "image/CurrentImage.cpp"]),
    "g_lpDib2": ("image/Globals.cpp", ["image/ScreenConvert_win.cpp", "image/CurrentImage_win.cpp"]),
    # The main window's: the preview's first splash, the exit prompt's flag, the depth mode.
    "g_bStartSplash": ("app/AppGlobals.cpp", ["app/MainDialog.cpp", "app/OpenCommand.cpp"]),
    "g_bUnsaved": ("app/AppGlobals.cpp", ["app/MainDialog.cpp", "app/SaveCommand.cpp"]),
    "g_b8BitMode": ("app/ColorDepth.cpp", ["app/MainDialog.cpp"]),
    # The edit windows' resize target, which the main window hands its capture driver.
    "g_bResizedImage": ("edit/EditState.cpp", ["edit/EditWindow.cpp", "edit/EditFile.cpp", "edit/Crop.cpp",
                                               "edit/HandOver.cpp"]),
    "g_cxResized": ("edit/EditState.cpp", ["edit/Resize.cpp", "edit/HandOver.cpp"]),
    "g_cyResized": ("edit/EditState.cpp", ["edit/Resize.cpp", "edit/HandOver.cpp"]),
    # The capture driver's, which others read (or set through its functions).
    "g_cxScreen": ("capture/CaptureState.cpp", []),
    "g_cyScreen": ("capture/CaptureState.cpp", []),
    "g_rcCapture": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    "g_bFullScreen": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    "g_bWindowCapture": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    "g_bAreaMode": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    "g_hwndTarget": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp"]),
    "g_cxCaptureLimit": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    "g_cyCaptureLimit": ("capture/CaptureState.cpp", ["capture/CaptureDriver.cpp", "capture/TakeCapture.cpp"]),
    # The selection band: the area selection's, shared with the edit windows' crop.
    "g_selectionBand": ("capture/Overlay.cpp", ["capture/CaptureDriver.cpp"], ["edit/Crop.cpp"]),
    # The program's registered window messages.
    "g_uMsgTray": ("app/AppGlobals.cpp", []),
    "g_uMsgSave": ("app/AppGlobals.cpp", []),
    "g_uMsgPrint": ("app/AppGlobals.cpp", []),
    "g_uMsgKeyboard": ("app/AppGlobals.cpp", []),
}

# The files that register window messages: the program's one file, and Keytrap's own (it runs
# inside other programs and registers the same names itself).
REGISTERS_MESSAGES = {"app/AppGlobals.cpp", "hooklib/Keytrap.cpp"}
REGISTER_CALL = re.compile(r"\bRegisterWindowMessage[AW]?\s*\(")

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


def code_lines(relpath):
    """(line number, text) with comments, strings and character constants blanked."""
    with open(os.path.join(ROOT, relpath), encoding="latin-1") as f:
        text = f.read()
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    text = pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    return enumerate(text.split("\n"), 1)


def writes_of(name):
    """A pattern that matches an assignment to name, or its address handed on."""
    n = re.escape(name)
    after = r"\b" + n + r"\b(?:\s*\[[^\]]*\])*(?:\s*\.\s*\w+)*\s*(?:[-+*/%&|^]|<<|>>)?=(?!=)"
    increment = r"(?:\+\+|--)\s*\b" + n + r"\b|\b" + n + r"\b\s*(?:\+\+|--)"
    address = r"(?<![&\w])&\s*\b" + n + r"\b(?!\s*->)"
    # A reference bound to it that is not a const one.
    reference = r"(?:^|[;{(,])\s*(?!const\b)[\w:<>]+\s*&\s*\w+\s*=\s*\b" + n + r"\b(?!\s*->)"
    return re.compile("|".join((after, increment, address, reference)))


def allowed_writers(name):
    entry = WRITERS[name]
    return entry[1] + (entry[2] if len(entry) > 2 else [])


def check_writers():
    errors = []
    for name, entry in WRITERS.items():
        defined_in, writers = entry[0], entry[1]
        folder = folder_of(defined_in)
        for writer in writers:
            if folder_of(writer) != folder:
                errors.append(f"{name}: writer {writer} is outside {folder}/, where it is defined")
    patterns = {name: writes_of(name) for name in WRITERS}
    checked = 0
    for folder in MAY_USE:
        for f in source_files(folder):
            checked += 1
            lines = list(code_lines(f))
            for number, line in lines:
                if REGISTER_CALL.search(line) and f not in REGISTERS_MESSAGES:
                    errors.append(f"{f}:{number}: registers a window message (only in "
                                  f"{', '.join(sorted(REGISTERS_MESSAGES))})")
                for name, pattern in patterns.items():
                    defined_in, writers = WRITERS[name][0], allowed_writers(name)
                    # A file that cannot see the definition's folder has a variable of its own
                    # by that name (Keytrap's g_uMsgKeyboard).
                    if f == defined_in or f in writers or not allowed(folder, defined_in, True):
                        continue
                    if pattern.search(line):
                        errors.append(f"{f}:{number}: assigns {name} (only {', '.join([defined_in] + writers)})")
    return errors, checked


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
        writer_errors, _ = check_writers()
        errors = include_errors + link_errors + writer_errors
        print(f"layers: {files} files and {links} project links checked;"
              f" one writer each for {len(WRITERS)} shared variables")
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for e in errors:
        print(e)
    print(f"{len(errors)} not allowed" if errors else "ok")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
