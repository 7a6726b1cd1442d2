#!/usr/bin/env python3
"""Checks that Tessary's version is written in one place and shown the same everywhere.

The one place is the CMake project's VERSION in CMakeLists.txt. The resource scripts, the
manifest and the installer take it from there through the build (macros and @VERSION@ fields)
and must not spell a number of their own; the texts that a user reads and that cannot be made
by the build (the committed splash, noted in app/res/splash.version by the script that draws
it, the help page and the About text the end-to-end tests expect) must show that same number.

    scripts/check_version.py [DIST_FOLDER]

With DIST_FOLDER (the packaging command's output) the package names are checked as well.
Prints each finding and exits non-zero on any.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
        return f.read()


def main(argv):
    problems = []
    found = re.search(r"^project\(Tessary\s+VERSION\s+([0-9]+)\.([0-9]+)\s", read("CMakeLists.txt"), re.M)
    if not found:
        print("CMakeLists.txt: no project(Tessary VERSION MAJOR.MINOR ...)")
        return 1
    version = "%s.%s" % found.groups()
    print("project version", version)

    def expect(ok, what):
        print(("ok:      " if ok else "PROBLEM: ") + what)
        if not ok:
            problems.append(what)

    # Made by the build: only the build's own fields may carry the number.
    number = re.compile(r'"[0-9]+\.[0-9]+(\.[0-9]+)*"|\b[0-9]+,\s*[0-9]+,\s*[0-9]+,\s*[0-9]+\b')
    for rel in ("app/res/Tessary.rc", "hooklib/Keytrap.rc"):
        text = read(rel)
        expect("TESSARY_VERSION" in text and not number.search(text.split("VS_VERSION_INFO")[-1]),
               rel + ": version resource from TessaryVersion.h, no number of its own")
    expect("LTEXT           TESSARY_ABOUT_TEXT," in read("app/res/Tessary.rc"),
           "app/res/Tessary.rc: the About text from TessaryVersion.h")
    manifest = read("app/res/Tessary.manifest.in")
    expect('version="@TESSARY_VERSION_QUAD@"' in manifest, "app/res/Tessary.manifest.in: assembly version from the build")
    nsi = read("package/Tessary.nsi")
    expect("${VERSION}" in nsi and not re.search(r"\b[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+\b", nsi),
           "package/Tessary.nsi: the version given by the packaging command, none of its own")

    # Committed texts and pictures that show the number.
    expect(read("app/res/splash.version").strip() == version,
           "app/res/splash.version: the splash was drawn with version " + version)
    help_versions = set(re.findall(r"Tessary Version ([0-9.]+[0-9])", read("app/res/help/Tessary.html")))
    expect(help_versions == {version}, "app/res/help/Tessary.html: says Tessary Version " + version
           + " (found %s)" % sorted(help_versions))
    about = set(re.findall(r'"Tessary Version ([0-9.]+[0-9])"', read("tests/e2e/app_main_test.cpp")))
    expect(about == {version}, "tests/e2e/app_main_test.cpp: expects Tessary Version " + version
           + " (found %s)" % sorted(about))

    if len(argv) > 1:
        dist = argv[1]
        names = sorted(os.listdir(dist)) if os.path.isdir(dist) else []
        for name in ("Tessary-%s-portable.zip" % version, "Tessary-%s-setup.exe" % version):
            expect(name in names, "%s: %s" % (dist, name))
        others = [n for n in names if n.startswith("Tessary-") and not n.startswith("Tessary-%s-" % version)]
        expect(not others, "%s: no package of another version (%s)" % (dist, others))

    print("%d problem(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
