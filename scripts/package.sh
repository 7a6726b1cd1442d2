#!/usr/bin/env bash
# Makes what a Windows user downloads, from the Release build, into build/dist/:
#   Tessary-VERSION-portable.zip  Tessary.exe, Keytrap.dll, the help page, a read-me, Tessary.ini
#                                 (which keeps the copy's settings beside it) and the licences
#   Tessary-VERSION-setup.exe     the per-user installer (NSIS)
# VERSION is the CMake project's. Everything comes from this tree and the distribution's
# packages: the set-up installs nsis and zip, the licence texts are those of the packages and
# source packages that the programs are built from.
#   scripts/package.sh            (TESSARY_BUILD chooses the build folder, default build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARY_BUILD:-$root/build}
release=$build/release
dist=$build/dist

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$release" --target Tessary Keytrap >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] || { echo "package: no MAJOR.MINOR version in $release/CMakeCache.txt" >&2; exit 1; }
echo "package: Tessary $version"

stage=$dist/stage
rm -rf "$dist"
mkdir -p "$stage/Licences"

# Text for Windows readers: CRLF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }

cp "$release/bin/Tessary.exe" "$release/bin/Keytrap.dll" "$stage/"
cp "$root/app/res/help/Tessary.html" "$stage/"
sed "s/@VERSION@/$version/g" "$root/package/ReadMe.txt" | crlf >"$stage/ReadMe.txt"

# The licences of what is linked into the two binaries: the libraries built from the
# distribution's source packages, and the compiler's run time (libgcc, libstdc++; the
# mingw-w64 start-up code, its C library additions and winpthreads).
deps=${TESSARY_DEPS_DIR:-$root/build/deps}
one() { ls -d "$deps"/src/$1/ 2>/dev/null | head -n 1; }
jpeg_src=$(one 'libjpeg-turbo-*'); png_src=$(one 'libpng1.6-*'); zlib_src=$(one 'zlib-*')
for s in "$jpeg_src" "$png_src" "$zlib_src"; do
  [ -n "$s" ] || { echo "package: the libraries' sources are missing in $deps/src (run scripts/setup.sh)" >&2; exit 1; }
done
{ crlf "$jpeg_src/LICENSE.md"; printf '\r\n'; crlf "$jpeg_src/README.ijg"; } >"$stage/Licences/libjpeg-turbo.txt"
crlf "$png_src/LICENSE" >"$stage/Licences/libpng.txt"
crlf "$zlib_src/LICENSE" >"$stage/Licences/zlib.txt"
crlf /usr/share/doc/mingw-w64-common/copyright >"$stage/Licences/mingw-w64-runtime.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright >"$stage/Licences/gcc-runtime.txt"
crlf /usr/share/common-licenses/GPL-3 >"$stage/Licences/gcc-runtime-GPL-3.txt"

# The portable zip: the same files and Tessary.ini, in a folder of the package's name.
portable=$dist/Tessary-$version
mkdir -p "$portable"
cp -r "$stage"/. "$portable/"
# As UTF-16 with its byte-order mark: the platform's profile calls then keep any character, so
# a folder named in any language can be remembered by a portable copy too.
{ printf '\xff\xfe'; crlf "$root/package/Tessary.ini" | iconv -f UTF-8 -t UTF-16LE; } >"$portable/Tessary.ini"
(cd "$dist" && zip -q -r -X -9 "Tessary-$version-portable.zip" "Tessary-$version")
rm -rf "$portable"

# The installer; its own stub is NSIS's, whose licence it carries too.
cp "$root/app/res/Tessary.ico" "$stage/"
crlf /usr/share/doc/nsis/copyright >"$stage/Licences/nsis.txt"
# The uninstaller removes each licence by the name the installer lists.
listed=$(sed -n 's/^ *!insertmacro \${DO} "\(.*\)"$/\1/p' "$root/package/Tessary.nsi" | sort)
staged=$(ls "$stage/Licences" | sort)
[ "$listed" = "$staged" ] || { printf 'package: the licences in Tessary.nsi (%s) are not those staged (%s)\n' "$listed" "$staged" >&2; exit 1; }
# The names by which Setup knows a running Tessary, from the program's own headers.
cxx_name() { sed -n "s/^constexpr char $1\[\] = \"\(.*\)\";.*/\1/p" "$root/$2" | sed 's/\\\\/\\/g'; }
mutex=$(cxx_name kRunningMutexName base/WindowNames.h)
property=$(cxx_name kMainWindowProperty base/MainWindowFind.h)
[ -n "$mutex" ] && [ -n "$property" ] || { echo "package: no kRunningMutexName or kMainWindowProperty in base/" >&2; exit 1; }
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION_QUAD="$version.0.0" -DSTAGE="$stage" \
         -DRUNNING_MUTEX="$mutex" -DMAIN_WINDOW_PROPERTY="$property" \
         -DOUTFILE="$dist/Tessary-$version-setup.exe" "$root/package/Tessary.nsi"
rm -rf "$stage"

ls -l "$dist"
