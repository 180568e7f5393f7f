# Third-party libraries of the browser build: built with Emscripten from the Debian sources
# (scripts/web/libs.sh) into CROWNLAND_WEB_PREFIX, under the same target names the desktop
# build gets from Deps.cmake. Header-only libraries come from the Debian packages.
if(NOT CROWNLAND_WEB_PREFIX)
  message(FATAL_ERROR "CROWNLAND_WEB_PREFIX must name the folder scripts/web/libs.sh filled")
endif()
set(web_prefix ${CROWNLAND_WEB_PREFIX})
set(web_lib ${web_prefix}/lib)

function(crown_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
  endif()
  if(arg_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${arg_LIBS}")
  endif()
  if(arg_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
  endif()
endfunction()

# glm, nlohmann/json and stb are headers: the Debian copies, seen through a folder of links
# so that the rest of /usr/include stays out of the cross build.
crown_web_library(glm::glm INCLUDES ${web_prefix}/headers)
crown_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_prefix}/headers)
set(STB_INCLUDE_DIR ${web_prefix}/headers/stb)
crown_web_library(Threads::Threads)
crown_web_library(SQLite::SQLite3 INCLUDES ${web_prefix}/include LIBS ${web_lib}/libsqlite3.a)
# Both folders, as on the desktop, where <polyclipping/clipper.hpp> is found under /usr/include.
crown_web_library(PkgConfig::POLYCLIPPING INCLUDES "${web_prefix}/include/polyclipping;${web_prefix}/include"
  LIBS ${web_lib}/libpolyclipping.a)
crown_web_library(PkgConfig::GLU INCLUDES ${web_prefix}/include LIBS ${web_lib}/libGLU.a)
crown_web_library(PkgConfig::BULLET INCLUDES ${web_prefix}/include/bullet
  LIBS "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
crown_web_library(recast_detour INCLUDES ${web_prefix}/include/recastnavigation
  LIBS "${web_lib}/libDetourCrowd.a;${web_lib}/libDetour.a;${web_lib}/libRecast.a")
if(NOT CROWNLAND_HEADLESS)
  crown_web_library(SDL2::SDL2 INCLUDES ${web_prefix}/include LIBS ${web_lib}/libSDL2.a)
  # WebGL 2 is the browser's own; nothing to load.
  crown_web_library(PkgConfig::EPOXY)
  crown_web_library(PkgConfig::IMGUI INCLUDES ${web_prefix}/include/imgui LIBS ${web_lib}/libimgui.a)
endif()
