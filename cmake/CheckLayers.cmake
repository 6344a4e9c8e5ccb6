# cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
#
# Keeps the layers honest: each folder includes only the folders below it.
#   engine/core at the bottom, on nothing else;
#   engine/render, audio, physics and net on engine/core;
#   engine/gui and model on engine/core and engine/render;
#   engine/video on those and engine/audio, where its sound plays;
#   engine/app, which boots them all, on every engine folder;
#   rules/ on engine/core only, so the run simulation builds without a window;
#   the game folders on engine/, rules/ and the game folders before them, in
#   the order performers, audio_fx, avatars, world, city, screens, director,
#   app: the world calls the city through the DistrictBuilder it declares,
#   and the director reaches its screens through their own headers;
#   tools/ on engine/ and rules/.
# An engine folder's tests may also use engine/app, where the test rig lives.
# Nothing in engine/ reaches tools/ or a game folder.
#
# Only quoted includes of project folders count; system headers and a
# folder's own local headers do not.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DSOURCE_DIR=<source tree>")
endif()

set(engine_folders engine/core engine/render engine/audio engine/physics engine/net
    engine/gui engine/model engine/video engine/app)
# Lowest first: each may include the ones before it.
set(game_folders performers audio_fx avatars world city screens director app)
set(project_folders ${engine_folders} rules ${game_folders} tools)

set(allowed_engine/core engine/core)
foreach(f engine/render engine/audio engine/physics engine/net)
  set(allowed_${f} engine/core ${f})
endforeach()
foreach(f engine/gui engine/model)
  set(allowed_${f} engine/core engine/render ${f})
endforeach()
set(allowed_engine/video engine/core engine/render engine/audio engine/video)
set(allowed_engine/app ${engine_folders})
set(allowed_rules engine/core rules)
set(below ${engine_folders} rules)
foreach(f ${game_folders})
  list(APPEND below ${f})
  set(allowed_${f} ${below})
endforeach()
set(allowed_tools ${engine_folders} rules tools)

# Known crossings, each to be removed when its fix is merged; keep this empty.
# Form: "<including folder or file>|<included folder or header>".
set(LAYER_EXCEPTIONS_TO_REMOVE)

# The layer folder of a path inside the tree ("engine/gui/test/X.cpp" -> engine/gui).
function(folder_of path out)
  if(path MATCHES "^engine/([^/]+)")
    set(${out} "engine/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(violations 0)
foreach(from ${project_folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${from})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${from}/*.h ${SOURCE_DIR}/${from}/*.hpp ${SOURCE_DIR}/${from}/*.cpp ${SOURCE_DIR}/${from}/*.inl)
  foreach(file ${files})
    set(allowed ${allowed_${from}})
    set(scope ${from})
    if(file MATCHES "^${from}/test/")
      set(scope ${from}/test)
      if(from MATCHES "^engine/")
        list(APPEND allowed engine/app)
      endif()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      if(NOT line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      folder_of(${header} to)
      if(NOT to OR NOT to IN_LIST project_folders OR to IN_LIST allowed)
        continue()
      endif()
      if("${scope}|${to}" IN_LIST LAYER_EXCEPTIONS_TO_REMOVE OR "${scope}|${header}" IN_LIST LAYER_EXCEPTIONS_TO_REMOVE
         OR "${file}|${header}" IN_LIST LAYER_EXCEPTIONS_TO_REMOVE)
        continue()
      endif()
      message("layer violation: ${file} includes \"${header}\" (${from} may include only: ${allowed})")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) cross the layers")
endif()
message("Layers: every include stays at or below its folder")
