# qm_add_test(<name> SOURCES <files...> LIBS <libraries...> [TIMEOUT <seconds>]
#             [LABEL <label>] [COST <weight>])
# One GoogleTest executable; every test runs headless (offscreen) in its own
# temporary HOME in the build tree (tests/support/TestMain.cpp), so no test
# ever touches the real home folder. Each case may take 120 seconds unless
# TIMEOUT says otherwise. Each case gets the label LABEL (one: the cases'
# properties cannot carry a list):
#   walk       a walk of the real program under an X server of its own
#              (qm_add_walk_test adds it); `ctest -L walk` runs the walks,
#              `ctest -LE walk` the rest
#   threads    a test of the program's own threads, run under
#              ThreadSanitizer (build-tsan)
#   sanitizer  a test that exists in a sanitizer tree only (and is no walk)
# COST makes CTest start the cases before those without one: a case that
# takes far longer than the rest, started last, would keep the run going
# alone (a fresh tree has no times of earlier runs to order by).
# In the sanitizer trees (QM_SANITIZER), the time limit is twice as long:
# AddressSanitizer makes the unit tests some 4.5 times and the walks 1.5
# times as slow, ThreadSanitizer the printer several times.
function(qm_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LABEL;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(QM_SANITIZER)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 2")
  endif()
  set(label "")
  if(T_LABEL)
    set(label LABELS ${T_LABEL})
  endif()
  if(T_COST)
    list(APPEND label COST ${T_COST})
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
#                  [COST <weight>])
# A walk of the real program: the built `quillmark` under the test's own Xvfb
# and openbox, driven with xdotool (tests/support/X11Session.h). The test
# program itself runs offscreen; each GoogleTest case skips itself when a
# desktop tool is missing. Each case may take at least 600 seconds: on a
# machine loaded to three times its cores a walk runs five times slower than
# at rest. Labelled "walk".
function(qm_add_walk_test name)
  cmake_parse_arguments(T "" "TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT OR T_TIMEOUT LESS 600)
    set(T_TIMEOUT 600)
  endif()
  set(cost "")
  if(T_COST)
    set(cost COST ${T_COST})
  endif()
  qm_add_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} TIMEOUT ${T_TIMEOUT} LABEL walk ${cost})
  add_dependencies(${name} quillmark demo_databases)
endfunction()
