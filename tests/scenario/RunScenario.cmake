# Runs one scenario script as a test: cmake -DMIVO=... -DSCRIPT=... -DWORK=... [-DSIZE=...] -P RunScenario.cmake
#
# mivo itself reads the lines a script gives itself (# args:, # service:, # after:, # then:,
# # expect-picture:) and refits pixel coordinates to the window size (see docs/mivo.md). This
# wrapper only gives each test a fresh settings folder and out folder under WORK, runs offline
# unless the script says "# service: live", and passes the size of a "# sizes:" line:
# -DSIZE=WxH or -DSIZE=WxH+N runs at that window size (and N pixels of notch, --safe-top N).
# A test whose script continues one that is not in the tree (yet) is skipped.
cmake_minimum_required(VERSION 3.20)
foreach(var MIVO SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

set(args --headless --data-dir ${WORK}/data --out ${WORK}/out --script ${SCRIPT})
file(STRINGS ${SCRIPT} live REGEX "^#[ \t]*service:[ \t]*live[ \t\r]*$")
if(NOT live)
  list(APPEND args --offline)
endif()
if(DEFINED SIZE)
  if(NOT SIZE MATCHES "^([0-9]+x[0-9]+)(\\+([0-9]+))?$")
    message(FATAL_ERROR "-DSIZE=${SIZE}: expected WxH or WxH+NOTCH")
  endif()
  list(APPEND args --size ${CMAKE_MATCH_1})
  if(NOT "${CMAKE_MATCH_3}" STREQUAL "")
    list(APPEND args --safe-top ${CMAKE_MATCH_3})
  endif()
endif()

execute_process(COMMAND ${MIVO} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out_text ERROR_VARIABLE err_text WORKING_DIRECTORY ${WORK})
string(REPLACE ";" " " command_line "${MIVO};${args}")
file(WRITE ${WORK}/output.log "=== ${command_line}\n${out_text}${err_text}")
if(err_text MATCHES "'# after: [^']*': the script's folder has no ")
  message(STATUS "SKIPPED: ${SCRIPT} continues a script that is not in the tree")
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mivo exited with ${status} on ${SCRIPT} (log in ${WORK}/output.log)\n--- stdout\n${out_text}\n--- stderr\n${err_text}")
endif()
message(STATUS "${SCRIPT}: passed (log in ${WORK}/output.log)")
