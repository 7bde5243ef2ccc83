# Installs the build into a fresh prefix and runs the installed game from there: its content
# check and one headless frame. The installed copy must be the one read: a damaged installed
# document has to make the check fail.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder to use> -DAPP_ID=<id> -P InstallTest.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

foreach(f games/pelko share/applications/${APP_ID}.desktop
          share/icons/hicolor/scalable/apps/pelko.svg share/metainfo/${APP_ID}.metainfo.xml
          share/pelko/content/game_data.json share/pelko/assets/fonts share/pelko/assets/sounds
          share/man/man6/pelko.6.gz share/doc/pelko/copyright share/doc/pelko/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The desktop entry and the AppStream metadata pass freedesktop's own validators, where they are
# installed: no error, no warning.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/${APP_ID}.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}${err}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic
                          "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR "${out}" MATCHES "(^|\n)[EWIP]: ")
    message(FATAL_ERROR "appstreamcli validate:\n${out}${err}")
  endif()
endif()

# The game's own folders stay inside the prefix.
set(ENV{XDG_CACHE_HOME} "${PREFIX}/cache")
set(ENV{XDG_DATA_HOME} "${PREFIX}/data")
set(ENV{SDL_VIDEODRIVER} "dummy")
set(ENV{SDL_AUDIODRIVER} "dummy")

execute_process(COMMAND "${PREFIX}/games/pelko" --validate-content
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed pelko --validate-content failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PREFIX}/games/pelko" --headless --frames 1 --data-dir "${PREFIX}/data"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed pelko --headless --frames 1 failed (${rc}):\n${out}\n${err}")
endif()

file(WRITE "${PREFIX}/share/pelko/content/game_data.json" "{ not json")
execute_process(COMMAND "${PREFIX}/games/pelko" --validate-content
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the installed pelko did not read its installed content")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "installed game runs from ${PREFIX}")
