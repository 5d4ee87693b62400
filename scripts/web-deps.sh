#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_ttf, FreeType, libogg, libvorbis,
# utf8proc, zlib) from Debian's own source packages with emcc, once, into a cache folder that
# later runs reuse: BUILD/deps/prefix. Emscripten's ports download their sources from the net;
# these come from the machine's Debian mirror through a source list of our own, so the
# machine's apt configuration is left alone.
#   usage: bash scripts/web-deps.sh [BUILD]   (default build-web)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-web}")"
cache="$build/deps"
prefix="$cache/prefix"
jobs="${VELNOR_JOBS:-6}"
packages=(libsdl2 libsdl2-ttf freetype libogg libvorbis utf8proc zlib libmd)
# Each library is built once: its stamp in the prefix says so.
built() { [ -f "$prefix/.built-$1" ]; }
mark() { touch "$prefix/.built-$1"; echo "web libraries: $1 built"; }
all=1
for l in zlib ogg vorbis utf8proc freetype sdl2 sdl2_ttf md stb headers; do built "$l" || all=0; done
if [ "$all" = 1 ]; then
  echo "web libraries: cached in $prefix"
  exit 0
fi

if ! command -v emcc >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends emscripten dpkg-dev
  else
    echo "emcc is missing. Run:"
    echo "  sudo apt-get install -y --no-install-recommends emscripten dpkg-dev"
    exit 1
  fi
fi
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Debian's emcc finds its acorn only through NODE_PATH; node 20 runs emcc's output only without
# its experimental fetch (which the configure checks' emulator would otherwise trip on).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emulator="/usr/bin/node;--no-experimental-fetch"
mkdir -p "$cache/src" "$prefix/include" "$prefix/lib"

# ---- sources: apt-get source through a private list ------------------------------------
fetch() {
  local apt="$cache/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/tmp"
  chmod 1777 "$apt/tmp"  # apt's _apt user writes its temporary files here
  : >"$apt/sources.list"
  # The machine's own mirrors and keyring, as deb-src.
  local found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -q "deb.debian.org\|debian" "$f"; then
      sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
      found=1
    fi
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >>"$apt/sources.list" || true
    [ -s "$apt/sources.list" ] && found=1
  fi
  [ "$found" = 1 ] || { echo "no Debian mirror in the apt configuration"; exit 1; }
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::Cache::pkgcache="
              -o "Dir::Cache::srcpkgcache=" -o "APT::Get::List-Cleanup=0")
  TMPDIR="$apt/tmp" apt-get -qq "${opts[@]}" update
  (cd "$cache/src" && TMPDIR="$apt/tmp" apt-get -qq "${opts[@]}" source "${packages[@]}" >/dev/null)
}
have_sources=1
for p in "${packages[@]}"; do
  compgen -G "$cache/src/${p}_*.dsc" >/dev/null || have_sources=0
done
[ "$have_sources" = 1 ] || fetch
srcdir() {  # the unpacked tree of source package $1
  local dsc
  dsc="$(ls "$cache/src/${1}"_*.dsc | head -1)"
  local v
  v="$(basename "$dsc" .dsc)"
  v="${v#*_}"
  v="${v%-*}"
  v="${v#*:}"
  local d
  d="$(find "$cache/src" -maxdepth 1 -type d -name "${1}-${v%%+*}*" | head -1)"
  [ -n "$d" ] || { echo "no unpacked tree for $1"; exit 1; }
  echo "$d"
}

cm() {  # configure, build and install one CMake project: cm SRC NAME ARGS...
  local src="$1" name="$2"
  shift 2
  built "$name" && return 0
  cmake -S "$src" -B "$cache/obj/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$cache/obj/$name.log" 2>&1 ||
    { tail -30 "$cache/obj/$name.log"; exit 1; }
  cmake --build "$cache/obj/$name" -j"$jobs" >>"$cache/obj/$name.log" 2>&1 || { tail -30 "$cache/obj/$name.log"; exit 1; }
  cmake --install "$cache/obj/$name" >>"$cache/obj/$name.log" 2>&1 || { tail -30 "$cache/obj/$name.log"; exit 1; }
  mark "$name"
}
mkdir -p "$cache/obj"

# zlib: Debian's trimmed tree has no usable CMake list; its C files compiled directly.
if ! built zlib; then
  z="$(srcdir zlib)"
  mkdir -p "$cache/obj/zlib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$z/$c.c" -o "$cache/obj/zlib/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$cache/obj/zlib"/*.o
  cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  mark zlib
fi

# libmd: only its MD5, which the score client signs with.
if ! built md; then
  m="$(srcdir libmd)"
  mkdir -p "$cache/obj/md"
  printf '#define HAVE_SYS_TYPES_H 1\n#define HAVE_STDINT_H 1\n#define HAVE_STRING_H 1\n#include <unistd.h>\n' >"$cache/obj/md/config.h"
  emcc -O2 -I"$cache/obj/md" -I"$m/include" -I"$m/src" -c "$m/src/md5.c" -o "$cache/obj/md/md5.o"
  emcc -O2 -I"$cache/obj/md" -I"$m/include" -I"$m/src" -c "$m/src/md5hl.c" -o "$cache/obj/md/md5hl.o"
  emar rcs "$prefix/lib/libmd.a" "$cache/obj/md"/*.o
  cp "$m/include/md5.h" "$prefix/include/"
  mark md
fi

# libogg: CMake cannot read type sizes out of emcc's output, so they are given.
cm "$(srcdir libogg)" ogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
  -DHAVE_INTTYPES_H=1 -DHAVE_STDINT_H=1 -DHAVE_SYS_TYPES_H=1 \
  -DINT16_SIZE=2 -DUINT16_SIZE=2 -DU_INT16_SIZE=2 -DINT32_SIZE=4 -DUINT32_SIZE=4 -DU_INT32_SIZE=4 \
  -DINT64_SIZE=8 -DUINT64_SIZE=8 -DSIZEOF_INT16_T=2 -DSIZEOF_UINT16_T=2 -DSIZEOF_U_INT16_T=2 \
  -DSIZEOF_INT32_T=4 -DSIZEOF_UINT32_T=4 -DSIZEOF_U_INT32_T=4 -DSIZEOF_INT64_T=8 -DSIZEOF_UINT64_T=8 \
  -DSIZE16=int16_t -DUSIZE16=uint16_t -DSIZE32=int32_t -DUSIZE32=uint32_t -DSIZE64=int64_t -DUSIZE64=uint64_t
cm "$(srcdir libvorbis)" vorbis -DBUILD_TESTING=OFF -DOGG_ROOT="$prefix"
cm "$(srcdir utf8proc)" utf8proc -DUTF8PROC_INSTALL=ON -DBUILD_TESTING=OFF -DUTF8PROC_ENABLE_TESTING=OFF
cm "$(srcdir freetype)" freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cm "$(srcdir libsdl2)" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cm "$(srcdir libsdl2-ttf)" sdl2_ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# stb's image reading and PNG writing (Debian ships them as a library of its own).
if ! built stb; then
  mkdir -p "$cache/obj/stb"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$cache/obj/stb/stb.c"
  emcc -O2 -I/usr/include/stb -c "$cache/obj/stb/stb.c" -o "$cache/obj/stb/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$cache/obj/stb/stb.o"
  mark stb
fi

# Header-only libraries the game uses, from the machine's packages.
for h in glm nlohmann stb fast_float; do
  [ -d "/usr/include/$h" ] || { echo "/usr/include/$h is missing (scripts/deps.sh installs it)"; exit 1; }
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done
mark headers
echo "web libraries: built in $prefix"
