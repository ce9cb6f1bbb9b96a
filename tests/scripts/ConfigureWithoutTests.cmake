# The program's build needs neither GoogleTest, Google Benchmark nor Qt Test:
# configured as run.sh does (QM_BUILD_TESTS=OFF) where those cannot be found,
# the build plan holds the program, its X11 helper and the demo databases,
# and nothing of the tests or benchmarks. With the tests on, the same
# machine cannot configure: the option is what decides.
#
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DGENERATOR=... -P ConfigureWithoutTests.cmake
foreach(var SOURCE_DIR BINARY_DIR GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ConfigureWithoutTests.cmake: ${var} is not set")
  endif()
endforeach()

set(no_test_libraries -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON)

file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/program -G ${GENERATOR}
          -DQM_BUILD_TESTS=OFF ${no_test_libraries}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "without the test libraries, QM_BUILD_TESTS=OFF does not configure:\n${output}")
endif()

execute_process(COMMAND ninja -C ${BINARY_DIR}/program -t targets all
  RESULT_VARIABLE result OUTPUT_VARIABLE targets ERROR_VARIABLE error)
if(result)
  message(FATAL_ERROR "ninja -t targets failed: ${error}")
endif()
foreach(wanted quillmark quillmark-x11 demo_databases)
  if(NOT targets MATCHES "(^|\n)${wanted}: ")
    message(FATAL_ERROR "the build plan has no ${wanted}")
  endif()
endforeach()
string(REGEX MATCHALL "(^|\n)(tests|bench)/[^\n]*" unwanted "${targets}")
if(unwanted)
  list(GET unwanted 0 first)
  message(FATAL_ERROR "the build plan has tests or benchmarks, e.g. ${first}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/tests -G ${GENERATOR}
          -DQM_BUILD_TESTS=ON ${no_test_libraries}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "QM_BUILD_TESTS=ON configured without GoogleTest and Qt Test")
endif()
file(REMOVE_RECURSE ${BINARY_DIR})
