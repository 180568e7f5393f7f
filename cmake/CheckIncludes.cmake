# Checks the includes of engine/, game/ and app/ against the layers (cmake -P, run by the build):
#   an engine folder includes only itself and the folders below it (the USES of
#   engine/CMakeLists.txt); its sub-folders (render/gl, audio/sdl) may use the whole engine;
#   the engine never includes the game;
#   Bullet, Recast/Detour, SQLite, SDL and GL headers appear only where their wrapper lives.
# The last rule is what the include path cannot enforce: SDL, SQLite, Recast (through
# recastnavigation/) and GL headers are found in /usr/include by any file.
# Arguments: ROOT (the source tree), LAYERS_FILE (sets LAYERS, "folder:use,use" items),
# STAMP (written when all is well).
cmake_minimum_required(VERSION 3.25)
include(${LAYERS_FILE})

set(libraries
  "Bullet|^(bt[A-Z][A-Za-z0-9_]*\\.h|BulletCollision/|BulletDynamics/|LinearMath/|bullet/)|engine/physics/"
  "Recast/Detour|^(Recast|Detour)[A-Za-z]*\\.h|^recastnavigation/|engine/navigation/"
  "SQLite|^sqlite3|engine/storage/"
  "SDL|^SDL2?[/_.]|engine/render/gl/,engine/audio/sdl/,app/"
  "GL|^(GL/gl([^u]|$)|GLES[0-9]*/|EGL/|epoxy/|imgui)|engine/render/gl/,app/"
  "the GLU tessellator|^GL/glu\\.h$|engine/mesh/")

# Every folder each engine folder may include: itself and all it uses, directly or not.
foreach(item ${LAYERS})
  string(REPLACE ":" ";" parts "${item}")
  list(GET parts 0 folder)
  list(LENGTH parts n)
  set(uses_${folder} "")
  if(n GREATER 1)
    list(GET parts 1 uses)
    string(REPLACE "," ";" uses_${folder} "${uses}")
  endif()
  list(APPEND folders ${folder})
endforeach()
foreach(folder ${folders})
  set(reach ${folder})
  set(todo ${uses_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${uses_${next}})
    endif()
  endwhile()
  set(reach_${folder} ${reach})
endforeach()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
foreach(file ${files})
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(folder "")
  if(file MATCHES "^engine/([a-z]+)/([a-z]+)/")
    # render/gl and audio/sdl: above the whole engine
  elseif(file MATCHES "^engine/([a-z]+)/")
    set(folder ${CMAKE_MATCH_1})
    if(NOT DEFINED reach_${folder})
      list(APPEND faults "${file}: engine/${folder} is no library of engine/CMakeLists.txt")
      continue()
    endif()
  endif()
  foreach(line ${lines})
    if(NOT line MATCHES "[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    if(file MATCHES "^engine/")
      if(header MATCHES "^game/")
        list(APPEND faults "${file}: the engine includes the game (${header})")
      elseif(folder AND header MATCHES "^engine/([a-z]+)/" AND NOT CMAKE_MATCH_1 IN_LIST reach_${folder})
        list(APPEND faults "${file}: engine/${folder} is below engine/${CMAKE_MATCH_1} (${header})")
      endif()
    endif()
    foreach(library ${libraries})
      string(REPLACE "|" ";" parts "${library}")
      list(GET parts 0 name)
      list(GET parts -1 places)
      list(REMOVE_AT parts 0 -1)
      string(REPLACE ";" "|" pattern "${parts}")
      if(NOT header MATCHES "${pattern}")
        continue()
      endif()
      set(allowed FALSE)
      string(REPLACE "," ", " where "${places}")
      string(REPLACE "," ";" places "${places}")
      foreach(place ${places})
        string(FIND "${file}" "${place}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        list(APPEND faults "${file}: ${name} headers belong to ${where} only (${header})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers:\n  ${text}")
endif()
file(WRITE ${STAMP} "")
