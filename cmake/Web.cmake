# The WebAssembly build (preset "web", emscripten): the engine, the game module and the web host,
# linked against the library stack that scripts/web-libs builds into MIVO_WEB_PREFIX. Nothing here
# uses emscripten's library ports (they download at build time): every library is linked by path.
set(MIVO_WEB_PREFIX "$ENV{HOME}/.cache/mivo-web/prefix" CACHE PATH "The browser build's library stack")
set(MIVO_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "The art pack written by the native build")
if(NOT EXISTS "${MIVO_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no library stack in ${MIVO_WEB_PREFIX}: run scripts/web (it builds it once)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${MIVO_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${MIVO_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(SDL2_DIR "${MIVO_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)

# No threads in the page (they would need cross-origin isolation): the engine's uses are guarded.
add_library(Threads::Threads INTERFACE IMPORTED)
set(Threads_FOUND TRUE)

# nlohmann_json is header-only: the host's copy, seen through a folder of its own so that no other
# host header leaks into the WebAssembly compile.
set(shim "${CMAKE_BINARY_DIR}/shim")
file(MAKE_DIRECTORY "${shim}/include" "${shim}/cmake")
file(CREATE_LINK /usr/include/nlohmann "${shim}/include/nlohmann" SYMBOLIC)
file(WRITE "${shim}/cmake/nlohmann_jsonConfig.cmake"
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${shim}/include)\n"
  "endif()\n")
file(WRITE "${shim}/cmake/nlohmann_jsonConfigVersion.cmake"
  "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(nlohmann_json_DIR "${shim}/cmake" CACHE PATH "" FORCE)

# Exceptions are real C++ exceptions in the page too (emscripten ignores them unless asked).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

foreach(dir
    engine/core engine/app engine/harness engine/render engine/text engine/particles engine/audio
    engine/ui engine/net engine/json game hosts/web)
  add_subdirectory(${dir})
endforeach()
