#!/usr/bin/env bash
# Installs what Tessary needs from the distribution and builds the target's JPEG, zlib and PNG
# libraries. Safe to run again: it installs only what is missing and reuses the cached libraries.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
deps=$build/deps

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

packages=(
  cmake make ninja-build pkg-config
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  libjpeg62-turbo-dev libpng-dev zlib1g-dev googletest libgtest-dev libbenchmark-dev libstb-dev libgif-dev
  wine wine32:i386 xvfb fonts-wine x11-utils xdotool
  clang-14 libclang-rt-14-dev
  nasm dpkg-dev
  cups printer-driver-cups-pdf libcups2:i386 poppler-utils x11-xkb-utils
  nsis zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done

# deb-src entries for `apt-get source`, made from the enabled binary entries of this machine.
ensure_deb_src() {
  local out=/etc/apt/sources.list.d/tessary-deb-src.sources
  [ -f "$out" ] && return 1
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 1; fi
  local tmp; tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$f" | awk 'BEGIN{RS="";ORS="\n\n"} /Types: deb-src/' >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
  fi
  [ -s "$tmp" ] && "${sudo[@]}" install -m 644 "$tmp" "$out"
  [ -s "$tmp.list" ] 2>/dev/null && "${sudo[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/tessary-deb-src.list
  rm -f "$tmp" "$tmp.list"
  return 0
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
  need_update=1
fi
if ensure_deb_src; then need_update=1; fi
jpeg_lib=$deps/jpeg-i686/lib/libjpeg.a
# The bit counts of the Huffman coder from the processor's own instruction instead of three
# 64 KiB tables: the same codes, a program a fifth smaller. A library built with other flags
# is built again.
jpeg_flags="-DUSE_CLZ_INTRINSIC"
jpeg_stamp=$deps/jpeg-i686/tessary-flags
if [ -f "$jpeg_lib" ] && [ "$(cat "$jpeg_stamp" 2>/dev/null)" != "$jpeg_flags" ]; then rm -rf "$deps/jpeg-i686" "$deps/jpeg-build"; fi
zlib_lib=$deps/zlib-i686/lib/libz.a
png_lib=$deps/png-i686/lib/libpng16.a
if [ ${#missing[@]} -gt 0 ] || { [ ! -f "$jpeg_lib" ] && [ $need_update -eq 1 ]; }; then need_update=1; fi

if [ $need_update -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# libjpeg-turbo for the target, from the distribution's source package: static, SIMD on.
if [ ! -f "$jpeg_lib" ]; then
  mkdir -p "$deps/src"
  if ! ls -d "$deps"/src/libjpeg-turbo-*/ >/dev/null 2>&1; then
    (cd "$deps/src" && apt-get source -q libjpeg-turbo)
  fi
  src=$(ls -d "$deps"/src/libjpeg-turbo-*/ | head -n 1)
  cmake -S "$src" -B "$deps/jpeg-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/jpeg-i686" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_C_FLAGS="$jpeg_flags" \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_SYSTEM_PROCESSOR=x86 >"$deps/jpeg-configure.log"
  cmake --build "$deps/jpeg-build" >"$deps/jpeg-build.log"
  cmake --install "$deps/jpeg-build" >/dev/null
  echo "$jpeg_flags" >"$jpeg_stamp"
  echo "setup: built $jpeg_lib"
fi

# fetch_source PACKAGE: the distribution's source package unpacked under $deps/src. A mirror may
# carry the binaries of a security update without its sources: then the newest version whose
# sources it has serves.
fetch_source() {
  local pkg=$1 v
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get source -q "$pkg" >"$deps/src/$pkg-source.log" 2>&1) && return 0
  for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -u | sort -Vr); do
    (cd "$deps/src" && apt-get source -q "$pkg=$v" >>"$deps/src/$pkg-source.log" 2>&1) && return 0
  done
  echo "setup: no source package of $pkg could be fetched (see $deps/src/$pkg-source.log)" >&2
  return 1
}

# zlib for the target, static, from the distribution's source package (its configure script
# with the cross compiler, in a copy so that the unpacked sources stay as they came).
if [ ! -f "$zlib_lib" ]; then
  ls -d "$deps"/src/zlib-*/ >/dev/null 2>&1 || fetch_source zlib
  src=$(ls -d "$deps"/src/zlib-*/ | head -n 1)
  rm -rf "$deps/zlib-build" && cp -r "$src" "$deps/zlib-build"
  (cd "$deps/zlib-build" && CHOST=i686-w64-mingw32 CC=i686-w64-mingw32-gcc-posix CFLAGS="-O2" \
    ./configure --static --prefix="$deps/zlib-i686" && make libz.a && make install) >"$deps/zlib-build.log" 2>&1
  echo "setup: built $zlib_lib"
fi

# libpng for the target, static, on that zlib.
if [ ! -f "$png_lib" ]; then
  ls -d "$deps"/src/libpng1.6-*/ >/dev/null 2>&1 || fetch_source libpng1.6
  src=$(ls -d "$deps"/src/libpng1.6-*/ | head -n 1)
  cmake -S "$src" -B "$deps/png-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/png-i686" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib_lib" -DZLIB_INCLUDE_DIR="$deps/zlib-i686/include" >"$deps/png-configure.log"
  cmake --build "$deps/png-build" >"$deps/png-build.log"
  cmake --install "$deps/png-build" >/dev/null
  echo "setup: built $png_lib"
fi
