# Runs one scenario script: cmake -DMIVO=... -DSCRIPT=... -DWORK=... -P RunScenario.cmake
#
# Lines the runner reads from a script (they are comments to mivo itself):
#   # args: OPTIONS      options added to mivo's command line
#   # service: live      run against the demo service mivo starts inside itself instead of --offline
#   # then: OTHER.scn    once this script has passed, run OTHER.scn (beside it) with the same
#                        settings folder: a second launch of the game
# A follow-up script's own lines apply to its run; a chain is at most 8 scripts long.
foreach(var MIVO SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

set(script ${SCRIPT})
set(run 1)
set(log "")
while(script)
  if(run GREATER 8)
    message(FATAL_ERROR "${SCRIPT}: more than 8 scripts chained with '# then:'")
  endif()
  if(NOT EXISTS ${script})
    message(FATAL_ERROR "${SCRIPT}: '# then:' names ${script}, which does not exist")
  endif()

  set(extra_args "")
  file(STRINGS ${script} arg_lines REGEX "^#[ \t]*args:")
  foreach(line ${arg_lines})
    string(REGEX REPLACE "^#[ \t]*args:[ \t]*" "" line "${line}")
    separate_arguments(parsed UNIX_COMMAND "${line}")
    list(APPEND extra_args ${parsed})
  endforeach()

  set(service_args --offline)
  file(STRINGS ${script} service_lines REGEX "^#[ \t]*service:")
  foreach(line ${service_lines})
    string(REGEX REPLACE "^#[ \t]*service:[ \t]*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "live")
      set(service_args "")
    elseif(NOT line STREQUAL "offline")
      message(FATAL_ERROR "${script}: '# service: ${line}': expected live or offline")
    endif()
  endforeach()

  set(next "")
  file(STRINGS ${script} then_lines REGEX "^#[ \t]*then:")
  foreach(line ${then_lines})
    string(REGEX REPLACE "^#[ \t]*then:[ \t]*" "" line "${line}")
    string(STRIP "${line}" line)
    get_filename_component(dir ${script} DIRECTORY)
    set(next ${dir}/${line})
  endforeach()

  if(run EQUAL 1)
    set(out ${WORK}/out)
  else()
    get_filename_component(stem ${script} NAME_WE)
    set(out ${WORK}/out-${run}-${stem})
  endif()
  file(MAKE_DIRECTORY ${out})

  execute_process(
    COMMAND ${MIVO} --headless ${service_args} --data-dir ${WORK}/data --out ${out} ${extra_args} --script ${script}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out_text
    ERROR_VARIABLE err_text
    WORKING_DIRECTORY ${WORK})
  string(APPEND log "=== ${script}\n${out_text}${err_text}")
  file(WRITE ${WORK}/output.log "${log}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mivo exited with ${status} on ${script}\n--- stdout\n${out_text}\n--- stderr\n${err_text}")
  endif()
  message(STATUS "${script}: passed (log in ${WORK}/output.log)")
  set(script ${next})
  math(EXPR run "${run} + 1")
endwhile()
