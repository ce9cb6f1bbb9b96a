# The program once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, for the walk that starts it, opens a pupil window
# and quits (tests/app/walk/SanitizedProgramWalk.cpp).
#
# The normal build makes it beside the normal program: every library the
# program links is copied into a sanitized twin (<library>_sanitized, same
# sources, same settings) and linked into build/sanitized/quillmark, which
# finds the demo databases through build/sanitized/demo. It is made with less
# optimisation and line tables only, so that it adds little to a build.
#
# QM_SANITIZED_PROGRAM_DIR is the folder of that program; empty when the
# compiler has no sanitizers (the walk then skips and says why). With
# QM_SANITIZE the program itself is sanitized and no twin is made.

set(QM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
set(QM_SANITIZED_PROGRAM_DIR "")
set(QM_SANITIZED_PROGRAM_MISSING "")

option(QM_SANITIZED_PROGRAM "Also build the program with sanitizers for its walk" ON)

function(qm_sanitized_twin library)
  set(twin ${library}_sanitized)
  get_target_property(dir ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  set(absolute "")
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}")
      set(file "${source}")
    else()
      set(file "${dir}/${source}")
    endif()
    list(APPEND absolute "${file}")
    # Settings of single files (set in the library's own folder).
    get_property(definitions SOURCE "${file}" DIRECTORY "${dir}" PROPERTY COMPILE_DEFINITIONS)
    if(definitions)
      set_property(SOURCE "${file}" APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
    endif()
  endforeach()
  add_library(${twin} STATIC ${absolute})
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(options ${library} COMPILE_OPTIONS)
  if(options)
    set_property(TARGET ${twin} PROPERTY COMPILE_OPTIONS "${options}")
  endif()
  # The libraries it links: our own ones become their twins.
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${library} ${property})
    if(NOT value)
      continue()
    endif()
    set(mapped "")
    foreach(item IN LISTS value)
      foreach(own IN LISTS QM_PROGRAM_LIBRARIES)
        string(REGEX REPLACE "^${own}$" "${own}_sanitized" item "${item}")
        string(REGEX REPLACE "^\\$<LINK_ONLY:${own}>$" "$<LINK_ONLY:${own}_sanitized>" item "${item}")
      endforeach()
      list(APPEND mapped "${item}")
    endforeach()
    set_property(TARGET ${twin} PROPERTY ${property} "${mapped}")
  endforeach()
  get_target_property(depends ${library} MANUALLY_ADDED_DEPENDENCIES)
  if(depends)
    add_dependencies(${twin} ${depends})
  endif()
  # GCC warns of values it cannot follow through the sanitizers' checks.
  target_compile_options(${twin} PRIVATE ${QM_SANITIZER_FLAGS} -O1 -g1 -Wno-maybe-uninitialized)
endfunction()

if(QM_SANITIZE)
  set(QM_SANITIZED_PROGRAM_DIR ${PROJECT_BINARY_DIR})
elseif(NOT QM_SANITIZED_PROGRAM)
  set(QM_SANITIZED_PROGRAM_MISSING "the build was configured with -DQM_SANITIZED_PROGRAM=OFF")
else()
  include(CheckCXXSourceCompiles)
  string(JOIN " " CMAKE_REQUIRED_FLAGS ${QM_SANITIZER_FLAGS})
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=address,undefined)
  check_cxx_source_compiles("int main(int argc, char**) { return argc + 1; }" QM_HAVE_ASAN_UBSAN)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT QM_HAVE_ASAN_UBSAN)
    set(QM_SANITIZED_PROGRAM_MISSING
      "the compiler ${CMAKE_CXX_COMPILER} builds no program with -fsanitize=address,undefined")
  else()
    # The imported libraries that the libraries' own folders found, known
    # here as well.
    pkg_check_modules(QM_XCB REQUIRED IMPORTED_TARGET xcb)
    find_package(ZLIB REQUIRED)
    set(QM_PROGRAM_LIBRARIES qm_platform qm_widgets qm_sentence_db qm_transfer qm_app qm_conduct_core
      qm_conduct_form qm_printing qm_conduct qm_sentence_window qm_prefs_update)
    foreach(library IN LISTS QM_PROGRAM_LIBRARIES)
      qm_sanitized_twin(${library})
    endforeach()
    add_executable(quillmark_sanitized src/main.cpp)
    get_target_property(program_libraries quillmark LINK_LIBRARIES)
    set(mapped "")
    foreach(item IN LISTS program_libraries)
      if(item IN_LIST QM_PROGRAM_LIBRARIES)
        set(item ${item}_sanitized)
      endif()
      list(APPEND mapped ${item})
    endforeach()
    target_link_libraries(quillmark_sanitized PRIVATE ${mapped})
    target_compile_options(quillmark_sanitized PRIVATE ${QM_SANITIZER_FLAGS} -O1 -g1)
    target_link_options(quillmark_sanitized PRIVATE -fsanitize=address,undefined)
    set(QM_SANITIZED_PROGRAM_DIR ${PROJECT_BINARY_DIR}/sanitized)
    set_target_properties(quillmark_sanitized PROPERTIES
      OUTPUT_NAME quillmark RUNTIME_OUTPUT_DIRECTORY ${QM_SANITIZED_PROGRAM_DIR})
    file(MAKE_DIRECTORY ${QM_SANITIZED_PROGRAM_DIR})
    file(CREATE_LINK ${QM_DEMO_DIR} ${QM_SANITIZED_PROGRAM_DIR}/demo SYMBOLIC)
  endif()
endif()
