# Runs the layer check on the planted tree and compares what it names with expected.txt, line for
# line: every planted crossing must be named with its file and include, and no allowed include may
# be. `cmake -DCHECK=<check_layers.cmake> -DPLANTED=<planted folder> -P check_planted.cmake`
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PLANTED} -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with planted crossings:\n${output}")
endif()
string(REGEX MATCHALL "[^\n]*: #include [^\n]*" named "${output}")
list(JOIN named "\n" named)
file(READ "${PLANTED}/expected.txt" expected)
string(STRIP "${expected}" expected)
if(NOT named STREQUAL expected)
  message(FATAL_ERROR "the layer check named\n${named}\n\nwhere it should name\n${expected}")
endif()
message("the layer check names exactly the planted crossings")
