# The browser build's libraries. tools/web/build-deps.sh builds each into a prefix of its own and
# names them in PELKO_WEB_DEPS; the Emscripten toolchain searches only the roots it is given.
if(NOT PELKO_WEB_DEPS)
  message(FATAL_ERROR "PELKO_WEB_DEPS is not set: build the web libraries with ./pelko.sh web")
endif()
# Before the toolchain's sysroot, whose SDL2 config only names the downloading port.
list(PREPEND CMAKE_FIND_ROOT_PATH ${PELKO_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${PELKO_WEB_DEPS})

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image reads PNGs with its own stb_image and writes them with its own miniz, yet its
# config asks for libpng whenever PNG is on: an empty target answers that.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# The static builds' names under the names the game links.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()
find_package(box2d REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

# Header-only libraries, copied from the system into a prefix.
find_path(PELKO_JSON_INCLUDE nlohmann/json.hpp REQUIRED)
find_path(PELKO_GLM_INCLUDE glm/glm.hpp REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${PELKO_JSON_INCLUDE})
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${PELKO_GLM_INCLUDE})

# Emscripten puts its SDL 1 headers on the system path; SDL2's own folder goes before them, and
# each library's include root serves <SDL2/...> names.
find_path(PELKO_SDL2_INCLUDE SDL_config.h PATH_SUFFIXES include/SDL2 REQUIRED NO_CMAKE_SYSTEM_PATH)

# Everything compiled: C++20 coroutines come from <experimental/coroutine> on this libc++ (see
# engine/platform/web/compat), with symmetric transfer needing wasm tail calls; exceptions
# are the wasm proposal's, which Chromium and Firefox run natively.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -mtail-call)
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/engine/platform/web/compat)
include_directories(BEFORE ${PELKO_SDL2_INCLUDE})
foreach(root ${PELKO_WEB_DEPS})
  include_directories(SYSTEM ${root}/include)
endforeach()

# The browser's side of the page: what the game needs from the runtime, its packed files (only
# what the game reads: rigs, fonts, art, sound recipes, content; no docs or tools) and storage.
function(pelko_web_app target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/engine/platform/web/pre.js")
  set(packed "")
  foreach(dir assets content)
    # SHELL: keeps each flag with its value (CMake merges repeated options otherwise).
    list(APPEND packed "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/${dir}@/pelko/${dir}")
  endforeach()
  target_link_options(${target} PRIVATE
    ${packed}
    "SHELL:--exclude-file '*.md'" "SHELL:--exclude-file '*.py'"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/platform/web/pre.js"
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS
    # SDL2's audio and callbacks use runtime helpers the port would add (a file: their names
    # start with '$').
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/engine/platform/web/library-funcs.json"
    -lidbfs.js)
endfunction()
