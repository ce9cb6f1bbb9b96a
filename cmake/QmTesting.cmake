# qm_add_test(<name> SOURCES <files...> LIBS <libraries...> [TIMEOUT <seconds>]
#             [LABEL <label>])
# One GoogleTest executable; every test runs headless (offscreen) in its own
# temporary HOME, so no test ever touches the real home folder. Each case
# may take 120 seconds unless TIMEOUT says otherwise. LABEL goes to each case
# ("sanitizer": run by test.sh in the sanitizer build trees).
function(qm_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(label "")
  if(T_LABEL)
    set(label LABELS ${T_LABEL})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qm_test_support)
  target_compile_definitions(${name} PRIVATE
    QM_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QM_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT ${T_TIMEOUT} ${label})
endfunction()

# qm_add_walk_test(<name> SOURCES <files...> [LIBS <libraries...>] [TIMEOUT <seconds>]
#                  [LABEL <label>])
# A walk of the real program: the built `quillmark` under the test's own Xvfb
# and openbox, driven with xdotool (tests/support/X11Session.h). The test
# program itself runs offscreen; each GoogleTest case skips itself when a
# desktop tool is missing. Each case may take at least 600 seconds: on a
# machine loaded to three times its cores a walk runs five times slower than
# at rest.
function(qm_add_walk_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT OR T_TIMEOUT LESS 600)
    set(T_TIMEOUT 600)
  endif()
  qm_add_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} TIMEOUT ${T_TIMEOUT} LABEL ${T_LABEL})
  add_dependencies(${name} quillmark demo_databases)
endfunction()
