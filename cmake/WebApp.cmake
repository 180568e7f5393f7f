# The browser build's executables, from app/'s sources:
#   crownland       the page's game (crownland.js, .wasm and .data, the data being the assets
#                   and fonts), WebGL 2 through SDL2, progress on the browser's storage;
#   crownland_node  the same game for node, reading the host's files (headless runs, bench).
set(web_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
              /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(web_common -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB)

target_sources(crownland PRIVATE ${PROJECT_SOURCE_DIR}/app/web/WebPage.cpp)
target_include_directories(crownland PRIVATE ${PROJECT_SOURCE_DIR}/app)
set(web_data "--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets")
foreach(font ${web_fonts})
  string(APPEND web_data " --preload-file ${font}@${font}")
endforeach()
target_link_options(crownland PRIVATE ${web_common} -sENVIRONMENT=web
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 "SHELL:${web_data}"
  "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
  # SDL's audio calls these page helpers, which only its own port would pull in.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/app/web/page-helpers.json")
set_property(TARGET crownland APPEND PROPERTY LINK_DEPENDS ${web_fonts})

add_executable(crownland_node ${APP_SOURCES})
target_link_libraries(crownland_node PRIVATE crown_game)
crown_link_whole(crownland_node)
target_compile_definitions(crownland_node PRIVATE CROWNLAND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_options(crownland_node PRIVATE ${web_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
