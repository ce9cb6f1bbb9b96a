# Builds the program with ThreadSanitizer in a build folder of its own, for the
# start-up walk under it: only the program, from the same sources, with the
# same compiler and settings as the build that runs the tests. The demo
# databases are copied from that build (the walk starts in their folder).
#
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DDEMO_DIR=... -DGENERATOR=...
#         -DCXX_COMPILER=... -DBUILD_TYPE=... -DWERROR=... -P BuildTsanProgram.cmake
foreach(var SOURCE_DIR BINARY_DIR DEMO_DIR GENERATOR CXX_COMPILER BUILD_TYPE WERROR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildTsanProgram.cmake: ${var} is not set")
  endif()
endforeach()

# The walk needs the races found, not speed: a light optimisation and line
# tables only compile in about half the time of the full debug information.
set(light_flags)
if(BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  string(TOUPPER ${BUILD_TYPE} type)
  set(light_flags "-DCMAKE_CXX_FLAGS_${type}=-O1 -g1 -DNDEBUG")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
          ${light_flags} -DQM_WERROR=${WERROR} -DQM_TSAN=ON -DQM_SANITIZED_PROGRAM=OFF
  RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "configuring the ThreadSanitizer build failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target quillmark RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "building the program with ThreadSanitizer failed (${result})")
endif()
file(GLOB databases ${DEMO_DIR}/*)
file(COPY ${databases} DESTINATION ${BINARY_DIR}/demo)
