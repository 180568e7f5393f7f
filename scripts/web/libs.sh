#!/usr/bin/env bash
# Builds the libraries the game links, with Emscripten, from the Debian source packages of the
# versions the desktop build links, into $WEB/deps/prefix. Each library is built once; a stamp
# names the version built, so a new desktop version rebuilds it.
set -euo pipefail
WEB=${WEB:?}
JOBS=${JOBS:-2}
deps=$WEB/deps
prefix=$deps/prefix
mkdir -p "$deps/apt/sources" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" \
         "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib"

# A private apt set-up for source downloads: the system's own lists and sources stay untouched.
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$deps/apt/sources"
         -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache"
         -o APT::Sandbox::User=root)
lists_ready=0
apt_lists() {  # apt_lists SUITE... : deb-src lists of the system's mirrors for those suites
  [ $lists_ready -eq 1 ] && return
  local f
  rm -f "$deps/apt/sources/"*
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ]; then sed 's/^Types: deb$/Types: deb-src/' "$f" > "$deps/apt/sources/$(basename "$f")"; fi
  done
  # A machine set up from the installer may list its mirrors the one-line way.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$f" ]; then sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" > "$deps/apt/sources/$(basename "$f" .list).list"; fi
  done
  apt-get "${aptopts[@]}" update -qq >&2
  lists_ready=1
}
# fetch_source NAME VERSION DIRGLOB: the unpacked source of that exact version, downloaded once.
# A source whose Debian patch set cannot be had is unpacked from its upstream tarball.
fetch_source() {
  local name=$1 version=$2 glob=$3 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$glob" | head -1)
  if [ -n "$dir" ] && [ -f "$deps/src/.$name-$version" ]; then echo "$dir"; return; fi
  apt_lists
  (cd "$deps/src" && apt-get "${aptopts[@]}" source -qq --download-only "$name=$version" >&2) || true
  local upstream=${version%-*}; upstream=${upstream#*:}
  local dsc=$deps/src/${name}_${version#*:}.dsc
  if ! (cd "$deps/src" && dpkg-source -x "$dsc" >&2 2>/dev/null); then
    local orig
    orig=$(ls "$deps/src/${name}_${upstream}".orig.tar.* 2>/dev/null | head -1)
    [ -n "$orig" ] || { echo "web: no source of $name $version to be had" >&2; return 1; }
    echo "web: $name $version: Debian patches not available, building the upstream tarball" >&2
    tar -xf "$orig" -C "$deps/src"
  fi
  touch "$deps/src/.$name-$version"
  find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$glob" | head -1
}
# The libraries on the game's every frame (physics, navigation, polygons) are compiled with
# the game's SIMD too; the stamps name it, so a change of these flags rebuilds them.
hot=-msimd128
ver() { dpkg-query -W -f='${source:Version}' "$1"; }
built() { [ -f "$prefix/.$1-$2" ]; }
stamp() { touch "$prefix/.$1-$2"; }
emcm() {  # emcm NAME SRC ARGS...: configure, build and install a CMake project
  local name=$1 src=$2; shift 2
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build/$name" -j "$JOBS"
  cmake --install "$deps/build/$name" >/dev/null
}
archive() {  # archive LIB OUT_DIR SOURCES... [-- FLAGS...]: compile sources into lib$LIB.a
  local lib=$1 out=$deps/build/$1; shift
  local srcs=() flags=() s
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do srcs+=("$1"); shift; done
  [ $# -gt 0 ] && shift && flags=("$@")
  mkdir -p "$out"
  local objs=()
  for s in "${srcs[@]}"; do objs+=("$out/$(basename "$s").o"); done
  for s in "${srcs[@]}"; do
    case $s in *.c) echo "emcc -O2 ${flags[*]} -c $s -o $out/$(basename "$s").o" ;;
               *) echo "em++ -O2 ${flags[*]} -c $s -o $out/$(basename "$s").o" ;; esac
  done | xargs -P "$JOBS" -I{} sh -c '{}'
  rm -f "$prefix/lib/lib$lib.a"
  emar rcs "$prefix/lib/lib$lib.a" "${objs[@]}"
}

# Bullet: collision and dynamics, single precision as Debian builds it. Only the three
# libraries the game links are built; the headers are copied as Bullet lays them out.
v=$(ver libbullet-dev)
if ! built bullet "$v$hot"; then
  s=$(fetch_source bullet "$v" 'bullet*-*')
  emcmake cmake -S "$s" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$hot" -DCMAKE_CXX_FLAGS="$hot" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
  cmake --build "$deps/build/bullet" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics
  find "$deps/build/bullet" -name 'lib*.a' \( -name '*LinearMath*' -o -name '*BulletCollision*' -o -name '*BulletDynamics*' \) \
    -exec cp {} "$prefix/lib/" \;
  mkdir -p "$prefix/include/bullet"
  (cd "$s/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  stamp bullet "$v$hot"
fi

# Recast, Detour and DetourCrowd. The mirror no longer carries every old source; then the
# source in Debian unstable is used (RECAST_SUITE), and the build says so.
v=$(ver librecast-dev); v=${v%+b*}
if ! built recast "$v$hot"; then
  if ! s=$(fetch_source recastnavigation "$v" 'recastnavigation-*'); then
    suite=${RECAST_SUITE:-sid}
    mkdir -p "$deps/apt/next/lists/partial" "$deps/apt/next/cache/archives/partial"
    awk -v s="$suite" 'BEGIN{RS="";ORS="\n\n"} /debian-security/ {next} {sub(/Suites: [^\n]*/, "Suites: " s); print}' \
      "$deps/apt/sources/"*.sources > "$deps/apt/next/next.sources"
    next=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$deps/apt/next"
          -o Dir::State::Lists="$deps/apt/next/lists" -o Dir::Cache="$deps/apt/next/cache"
          -o APT::Sandbox::User=root)
    apt-get "${next[@]}" update -qq >&2
    (cd "$deps/src" && apt-get "${next[@]}" source -qq --download-only "recastnavigation/$suite" >&2) || true
    orig=$(ls "$deps/src"/recastnavigation_*.orig.tar.* | head -1)
    echo "web: Recast/Detour $v cannot be had; building $(basename "$orig") of $suite" >&2
    tar -xf "$orig" -C "$deps/src"
    s=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name 'recastnavigation-*' | head -1)
  fi
  emcm recast "$s" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF -DCMAKE_C_FLAGS="$hot" -DCMAKE_CXX_FLAGS="$hot"
  stamp recast "$v$hot"
fi

# Clipper ("polyclipping"): one source file. It catches its own exceptions inside and throws
# them on to the game, so it gets the game's WebAssembly exceptions, as the desktop build has
# them (the other libraries neither throw nor catch, and build without). The stamp says so.
v=$(ver libpolyclipping-dev)
if ! built clipper "$v-wasm-eh$hot"; then
  s=$(fetch_source libpolyclipping "$v" 'libpolyclipping-*')
  c=$(find "$s" -name clipper.cpp | grep -v -i "c#\|delphi" | head -1)
  archive polyclipping "$c" -- -fwasm-exceptions "$hot"
  mkdir -p "$prefix/include/polyclipping"
  cp "$(dirname "$c")/clipper.hpp" "$prefix/include/polyclipping/"
  stamp clipper "$v-wasm-eh$hot"
fi

# The GLU tessellator (the only part of GLU the engine uses).
v=$(ver libglu1-mesa-dev)
if ! built glu "$v"; then
  s=$(fetch_source libglu "$v" '*glu-*')
  archive GLU $(ls "$s"/src/libtess/*.c | grep -v priorityq-heap) "$s/src/libutil/error.c" "$s/src/libutil/glue.c" "$s/src/libutil/registry.c" \
    -- -I"$s/include" -I"$s/src/include" -DNDEBUG -Wno-implicit-function-declaration
  mkdir -p "$prefix/include/GL"
  cp "$s/include/GL/glu.h" "$prefix/include/GL/"
  stamp glu "$v"
fi

# SQLite: the amalgamation made from the source tree (tclsh and a native compiler make it).
v=$(ver libsqlite3-dev)
if ! built sqlite "$v"; then
  s=$(fetch_source sqlite3 "$v" 'sqlite3-*')
  mkdir -p "$deps/build/sqlite-src"
  (cd "$deps/build/sqlite-src" && "$s/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  archive sqlite3 "$deps/build/sqlite-src/sqlite3.c" -- -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1 -DSQLITE_SECURE_DELETE
  cp "$deps/build/sqlite-src/sqlite3.h" "$deps/build/sqlite-src/sqlite3ext.h" "$prefix/include/"
  stamp sqlite "$v"
fi

# Dear ImGui: draw lists and the font atlas.
v=$(ver libimgui-dev); v=${v%+b*}
if ! built imgui "$v"; then
  s=$(fetch_source imgui "$v" 'imgui-*')
  archive imgui "$s/imgui.cpp" "$s/imgui_draw.cpp" "$s/imgui_tables.cpp" "$s/imgui_widgets.cpp"
  mkdir -p "$prefix/include/imgui"
  cp "$s"/imgui.h "$s"/imconfig.h "$s"/imgui_internal.h "$s"/imstb_*.h "$prefix/include/imgui/"
  stamp imgui "$v"
fi

# SDL2: window, touch and keyboard events, audio. Its configure checks take minutes on one
# core: for the SDL and Emscripten versions we know, their results are preloaded from
# scripts/web/; otherwise they are found once and kept in the build's CMake cache.
v=$(ver libsdl2-dev)
if ! built sdl2 "$v"; then
  s=$(fetch_source libsdl2 "$v" 'libsdl2-*')
  upstream=${v%%+*}; upstream=${upstream%%-*}
  em=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
  checks=$(dirname "$0")/sdl2-$upstream-emscripten-$em.cmake
  preload=()
  [ -f "$checks" ] && preload=(-C "$checks")
  emcm sdl2 "$s" "${preload[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  stamp sdl2 "$v"
fi
# Header-only libraries: the Debian packages' own headers, through links.
mkdir -p "$prefix/headers"
for h in glm nlohmann stb; do ln -sfn "/usr/include/$h" "$prefix/headers/$h"; done
echo "web: libraries ready in $prefix" >&2
