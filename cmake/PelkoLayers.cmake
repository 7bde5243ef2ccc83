# One library per source folder of engine/ and game/, each naming the folders it may use.
#
#   pelko_layer(engine/text PUBLIC engine/core engine/render PRIVATE SDL2_ttf::SDL2_ttf)
#
# builds the library pelko_engine_text from engine/text/*.cpp. A dependency spelt as a folder is
# another layer; anything else is a CMake target. The declared folders are written to
# ${CMAKE_BINARY_DIR}/layers.txt, which tools/include-graph.py checks every include against, so an
# include of a folder that is not declared fails the build (and the LayerTest).
#
# EXTRA_DIRS adds subfolders' sources (a platform backend chosen at configure time); EXCLUDE leaves
# out files that another target of the folder builds.

find_package(Python3 COMPONENTS Interpreter)

define_property(GLOBAL PROPERTY PELKO_LAYER_LINES BRIEF_DOCS "declared layer dependencies"
  FULL_DOCS "one line per layer: folder: public folders | private folders")

function(pelko_layer_target out folder)
  string(REPLACE "/" "_" name "pelko_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(pelko_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "PUBLIC;PRIVATE;EXTRA_DIRS;EXCLUDE")
  pelko_layer_target(target ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(extra ${L_EXTRA_DIRS})
    file(GLOB extra_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/${extra}/*.cpp)
    list(APPEND sources ${extra_sources})
  endforeach()
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(public PUBLIC)
    set(private PRIVATE)
    target_link_libraries(${target} PUBLIC pelko_common PRIVATE pelko_warnings)
  else()
    add_library(${target} INTERFACE)  # headers only
    set(public INTERFACE)
    set(private INTERFACE)
    target_link_libraries(${target} INTERFACE pelko_common)
  endif()

  set(public_layers "")
  set(private_layers "")
  foreach(scope PUBLIC PRIVATE)
    foreach(dep ${L_${scope}})
      if(dep MATCHES "^(engine|game)/")
        pelko_layer_target(dep_target ${dep})
        if(scope STREQUAL "PUBLIC")
          list(APPEND public_layers ${dep})
        else()
          list(APPEND private_layers ${dep})
        endif()
      else()
        set(dep_target ${dep})
      endif()
      if(scope STREQUAL "PUBLIC")
        target_link_libraries(${target} ${public} ${dep_target})
      else()
        target_link_libraries(${target} ${private} ${dep_target})
      endif()
    endforeach()
  endforeach()
  list(JOIN public_layers " " public_text)
  list(JOIN private_layers " " private_text)
  set_property(GLOBAL APPEND PROPERTY PELKO_LAYER_LINES "${folder}: ${public_text} | ${private_text}")
  set_property(GLOBAL APPEND PROPERTY PELKO_LAYER_TARGETS ${target})
endfunction()

# Writes layers.txt and makes every layer library wait for the include check.
# CHECK names the top folders whose includes are checked.
function(pelko_layers_done)
  cmake_parse_arguments(PARSE_ARGV 0 D "" "" "CHECK")
  list(JOIN D_CHECK "," checked_tops)
  get_property(lines GLOBAL PROPERTY PELKO_LAYER_LINES)
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}\n" @ONLY)
  set(PELKO_LAYER_CHECKED_TOPS ${checked_tops} PARENT_SCOPE)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "No python3: the include check runs only in the tests")
    return()
  endif()
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.h ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/game/*.h ${CMAKE_SOURCE_DIR}/game/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/include-graph.py --quiet
            --only ${checked_tops} --layers ${CMAKE_BINARY_DIR}/layers.txt
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR}/tools/include-graph.py
    COMMENT "Checking the includes between folders against their libraries"
    VERBATIM)
  add_custom_target(pelko_layer_check DEPENDS ${stamp})
  get_property(targets GLOBAL PROPERTY PELKO_LAYER_TARGETS)
  foreach(t ${targets})
    add_dependencies(${t} pelko_layer_check)
  endforeach()
endfunction()
