#!/bin/bash
# The browser build's toolchain, made once and kept outside the source tree:
#   a Debian 13 chroot with emscripten (its libc++ has coroutines and ranges, Debian 12's has not),
#   and SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, FreeType, nlohmann-json and CLI11 built from Debian
#   12's own sources as static wasm libraries (emscripten's ports would download them). Box2D is not
#   among them: the game builds it itself from the source the desktop build fetched into build/sources.
#
#   web/toolchain.sh setup        make whatever is missing (a rerun with everything made takes seconds)
#   web/toolchain.sh setup-bench  also Google Benchmark, for the wasm build of the benchmarks
#   web/toolchain.sh run CMD...   run CMD inside the chroot, in the current folder, with the source tree
#                                 mounted at the same path
#   web/toolchain.sh where        print the cache folder
#
# ZS_WEB_CACHE moves the cache (default /var/cache/zombie-shooter-web). Each step leaves a stamp named
# after its recipe; change a recipe's version below and only that step and the ones after it run again.
set -euo pipefail

CACHE=${ZS_WEB_CACHE:-/var/cache/zombie-shooter-web}
ROOT=$CACHE/trixie
STAMPS=$CACHE/stamps
SOURCES=$ROOT/usr/src/zs-web # Debian's sources and their builds
PREFIX=/opt/zs-web # the wasm libraries, as seen inside the chroot
MIRROR=${ZS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
SOURCE_TREE=$(cd "$(dirname "$0")/.." && pwd)
JOBS=$(nproc)

CHROOT_RECIPE=chroot-1
SOURCES_RECIPE=sources-1
LIBS_RECIPE=libs-2
BENCH_RECIPE=bench-1
CLI11_RECIPE=cli11-1

# Debian 12 source packages of the libraries (and, for the benchmarks only, Google Benchmark).
SOURCE_PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype nlohmann-json3)
BENCH_PACKAGES=(benchmark)
# The command-line parser came after the libraries above; it is its own step so that a toolchain made
# before it only adds it.
CLI11_PACKAGES=(cli11)

log() { printf '[web toolchain] %s\n' "$*" >&2; }

need_root() {
  if [ "$(id -u)" != 0 ]; then
    log "the chroot needs root: rerun with sudo"
    exit 1
  fi
}

# Runs a command in the chroot, in a private mount namespace so that its mounts vanish with it.
in_chroot() {
  local dir=$PWD user=()
  case "$dir" in "$SOURCE_TREE" | "$SOURCE_TREE"/*) ;; *) dir=/ ;; esac
  if [ -n "${SUDO_UID:-}" ]; then user=("--userspec=$SUDO_UID:$SUDO_GID"); fi
  ZS_WEB_PRIVATE_MOUNTS=1 unshare --mount --propagation private -- "$0" _mounted "$dir" "${user[@]}" -- "$@"
}

mounted() {
  [ -n "${ZS_WEB_PRIVATE_MOUNTS:-}" ] || { log "_mounted runs only inside in_chroot's namespace"; exit 1; }
  local dir=$1 user=()
  shift
  while [ "$1" != -- ]; do user+=("$1"); shift; done
  shift
  mount -t proc proc "$ROOT/proc"
  mount --rbind /dev "$ROOT/dev"
  mkdir -p "$ROOT$SOURCE_TREE"
  # emscripten builds the runtime libraries it lacks (wasm exceptions) here, once.
  mkdir -p -m 1777 "$ROOT/var/cache/emscripten"
  mount --bind "$SOURCE_TREE" "$ROOT$SOURCE_TREE"
  exec chroot "${user[@]}" "$ROOT" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 EM_CACHE=/var/cache/emscripten EM_FROZEN_CACHE=0 ZS_WEB_PREFIX="$PREFIX" TERM=dumb \
    /bin/bash -c 'cd "$0" && exec "$@"' "$dir" "$@"
}

stamp() { [ -f "$STAMPS/$1" ]; }
mark() { mkdir -p "$STAMPS" && touch "$STAMPS/$1"; }

make_chroot() {
  stamp "$CHROOT_RECIPE" && return
  need_root
  if ! command -v debootstrap >/dev/null; then
    log "installing debootstrap"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
  fi
  rm -rf "$ROOT" "$STAMPS"
  mkdir -p "$CACHE"
  log "making the Debian 13 chroot in $ROOT (about a minute)"
  debootstrap --variant=minbase --keyring="$KEYRING" trixie "$ROOT" "$MIRROR" >"$CACHE/debootstrap.log" 2>&1 ||
    { tail -20 "$CACHE/debootstrap.log"; exit 1; }
  log "installing emscripten, cmake and ninja into the chroot (a few minutes)"
  in_chroot /bin/bash -c 'apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      emscripten cmake ninja-build python3 nodejs make ca-certificates >/dev/null && apt-get clean'
  mark "$CHROOT_RECIPE"
}

# Debian 12's sources through a private source list: the machine's own apt setup stays untouched.
fetch_sources() {
  stamp "$SOURCES_RECIPE" && return
  rm -rf "${SOURCES:?}" "$STAMPS/$BENCH_RECIPE"* "$STAMPS/$CLI11_RECIPE"*
  fetch "$SOURCES_RECIPE" "${SOURCE_PACKAGES[@]}"
}

fetch() {
  local recipe=$1
  shift
  local apt=$CACHE/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$SOURCES"
  echo "deb-src [signed-by=$KEYRING] $MIRROR bookworm main" >"$apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  log "fetching Debian's sources: $*"
  apt-get "${options[@]}" update -qq
  (cd "$SOURCES" && apt-get "${options[@]}" source -qq "$@" >"$CACHE/sources.log" 2>&1) ||
    { tail -20 "$CACHE/sources.log"; exit 1; }
  mark "$recipe"
}

build_bench_inside() {
  local src=/usr/src/zs-web
  mkdir -p "$src/build"
  cmake_library benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DGIT_VERSION=1.7.1 # as Debian's rules set it
}

build_libraries() {
  stamp "$LIBS_RECIPE" && return
  # The libraries' build starts from an empty prefix, so what the later steps put there goes too.
  rm -f "$STAMPS/$BENCH_RECIPE" "$STAMPS/$CLI11_RECIPE"
  log "building the wasm libraries into $PREFIX (several minutes; SDL2's configure alone takes minutes)"
  in_chroot "$SOURCE_TREE/web/toolchain.sh" _build-libraries
  mark "$LIBS_RECIPE"
}

build_cli11() {
  stamp "$CLI11_RECIPE" && return
  stamp "$CLI11_RECIPE-sources" || fetch "$CLI11_RECIPE-sources" "${CLI11_PACKAGES[@]}"
  log "installing CLI11's headers into $PREFIX"
  in_chroot "$SOURCE_TREE/web/toolchain.sh" _build-cli11
  mark "$CLI11_RECIPE"
}

build_cli11_inside() {
  local src=/usr/src/zs-web
  mkdir -p "$src/build"
  cmake_library cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_PRECOMPILED=OFF -DCLI11_INSTALL=ON
}

# The game links with wasm exceptions, which bring wasm setjmp/longjmp (FreeType uses them).
WASM_FLAGS="-fwasm-exceptions -sSUPPORT_LONGJMP=wasm"

# Inside the chroot: one library from its Debian source folder, static, into $PREFIX.
cmake_library() {
  local name=$1 folder
  shift
  folder=$(find "$src" -maxdepth 1 -type d -name "$name-[0-9]*" | head -1)
  [ -n "$folder" ] || { log "no source folder for $name in $src"; return 1; }
  log "  $name ($(basename "$folder"))"
  emcmake cmake -S "$folder" -B "$src/build/$name" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$WASM_FLAGS" -DCMAKE_CXX_FLAGS="$WASM_FLAGS" "$@" >"$src/build/$name.log" 2>&1 &&
    cmake --build "$src/build/$name" -j"$JOBS" >>"$src/build/$name.log" 2>&1 &&
    cmake --install "$src/build/$name" >>"$src/build/$name.log" 2>&1 ||
    { tail -30 "$src/build/$name.log"; return 1; }
}

build_inside() {
  local src=/usr/src/zs-web
  rm -rf "$src/build" "$PREFIX"
  mkdir -p "$src/build"
  # Debian ships emscripten's runtime libraries without the wasm exception-handling builds; the
  # engine catches exceptions (JSON parsing), so the first use of the flag builds them into the cache.
  log "  C++ runtime with wasm exceptions"
  echo 'int main() { try { throw 1; } catch (int) { return 0; } }' >"$src/build/exceptions.cpp"
  em++ -fwasm-exceptions "$src/build/exceptions.cpp" -o "$src/build/exceptions.js" >"$src/build/exceptions.log" 2>&1 ||
    { tail -20 "$src/build/exceptions.log"; return 1; }
  # SDL2's configure runs hundreds of small compiles, so the other libraries build beside it.
  cmake_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF &
  local sdl=$!
  cmake_library nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake_library freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
  wait "$sdl"
  cmake_library libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  cmake_library libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON
  # stb reads the PNGs, yet the installed package config still asks for libpng.
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
  # Ogg Vorbis through stb_vorbis, which SDL2_mixer's own source carries.
  cmake_library libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_CMD=OFF
}

case "${1:-}" in
  setup)
    make_chroot
    fetch_sources
    build_libraries
    build_cli11
    ;;
  setup-bench)
    make_chroot
    fetch_sources
    build_libraries
    build_cli11
    if ! stamp "$BENCH_RECIPE"; then
      fetch "$BENCH_RECIPE-sources" "${BENCH_PACKAGES[@]}"
      log "building Google Benchmark for wasm"
      in_chroot "$SOURCE_TREE/web/toolchain.sh" _build-bench
      mark "$BENCH_RECIPE"
    fi
    ;;
  run)
    shift
    { stamp "$LIBS_RECIPE" && stamp "$CLI11_RECIPE"; } || { log "the toolchain is not made yet: run '$0 setup'"; exit 1; }
    in_chroot "$@"
    ;;
  where) echo "$CACHE" ;;
  _mounted) shift && mounted "$@" ;;
  _build-libraries) build_inside ;;
  _build-bench) build_bench_inside ;;
  _build-cli11) build_cli11_inside ;;
  *)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
