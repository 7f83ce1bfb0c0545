# Cross builds for the processors phones use (presets "arm64" and "armhf"; toolchains in
# cmake/toolchains/). They build the engine, the game module with the JNI bridge of hosts/java, and
# the tests that need neither a window nor a GPU; CTest runs those under qemu-user through
# CMAKE_CROSSCOMPILING_EMULATOR. Build-time generators are not run through the emulator: the art
# pack and the demo catalogue come from the native build, as the web build takes its assets.
set(MIVO_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "The native build whose art pack the cross build uses")
set(MIVO_ASSETS_DIR "${MIVO_NATIVE_BUILD}/assets" CACHE INTERNAL "The art pack of the native build")
if(NOT EXISTS "${MIVO_ASSETS_DIR}/fonts" AND NOT IS_DIRECTORY "${MIVO_ASSETS_DIR}/3")
  message(FATAL_ERROR "no art pack in ${MIVO_ASSETS_DIR}: build the native tree first (./scripts/build default)")
endif()
# The desktop's SDL2_mixer backend is a host's choice; the cross builds carry the silent and
# recording backends only (a phone's app brings its own audio backend).
set(MIVO_SDL_AUDIO OFF CACHE BOOL "" FORCE)
# The bridge is part of the module a phone loads: the build fails rather than skip it.
set(MIVO_REQUIRE_JNI ON CACHE BOOL "" FORCE)

foreach(dir
    engine/core engine/app engine/harness engine/render engine/text engine/particles engine/audio
    engine/ui engine/json engine/net service game hosts/java)
  add_subdirectory(${dir})
endforeach()

# Test folders whose programs need no window: the null renderer, fake transports and the loopback
# demo service; the OpenGL comparison tests run too, on the target's Mesa llvmpipe under qemu-user.
set(MIVO_CROSS_TEST_AREAS core json net painting particles text ui render game soak)
foreach(area ${MIVO_CROSS_TEST_AREAS})
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/${area} ${CMAKE_BINARY_DIR}/tests/${area})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${area} APPEND PROPERTY LABELS ${area} ${MIVO_CROSS_ARCH})
endforeach()
