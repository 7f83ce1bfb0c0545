# Runs one scenario script: cmake -DMIVO=... -DSCRIPT=... -DWORK=... -P RunScenario.cmake
foreach(var MIVO SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/out)

set(extra_args "")
file(STRINGS ${SCRIPT} arg_lines REGEX "^#[ \t]*args:")
foreach(line ${arg_lines})
  string(REGEX REPLACE "^#[ \t]*args:[ \t]*" "" line "${line}")
  separate_arguments(parsed UNIX_COMMAND "${line}")
  list(APPEND extra_args ${parsed})
endforeach()

execute_process(
  COMMAND ${MIVO} --headless --offline --data-dir ${WORK}/data --out ${WORK}/out ${extra_args} --script ${SCRIPT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  WORKING_DIRECTORY ${WORK})
file(WRITE ${WORK}/output.log "${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mivo exited with ${status} on ${SCRIPT}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
message(STATUS "${SCRIPT}: passed (log in ${WORK}/output.log)")
