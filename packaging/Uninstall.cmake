# Removes an installation made by `cmake --install`: every file its install
# manifest names and the program's own folders left empty, then refreshes the
# desktop's caches in that prefix, so that no menu and no file manager offers
# Quillmark for its file types any more. From the source folder, as the user
# who installed (sudo for an installation for all users):
#
#   cmake -P packaging/Uninstall.cmake [-DMANIFEST=build/install_manifest.txt]
#
# (-D options go before -P.)
if(NOT MANIFEST)
  set(MANIFEST "${CMAKE_CURRENT_LIST_DIR}/../build/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest ${MANIFEST}: nothing is known to be installed")
endif()
file(STRINGS "${MANIFEST}" installed)
set(share "")
foreach(file IN LISTS installed)
  if(file MATCHES "^(.*/share)/applications/quillmark\\.desktop$")
    set(share "${CMAKE_MATCH_1}")
    cmake_path(GET share PARENT_PATH prefix)
  endif()
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
if(share STREQUAL "")
  message(FATAL_ERROR "${MANIFEST} names no Quillmark menu entry")
endif()

# The program's own folders, deepest first, where nothing else is left.
foreach(own "${share}/quillmark" "${prefix}/libexec/quillmark")
  if(IS_DIRECTORY "${own}")
    file(GLOB_RECURSE folders LIST_DIRECTORIES true "${own}/*")
    list(SORT folders ORDER DESCENDING)
    foreach(folder IN LISTS folders ITEMS "${own}")
      file(GLOB left "${folder}/*")
      if(IS_DIRECTORY "${folder}" AND NOT left)
        file(REMOVE_RECURSE "${folder}")
      endif()
    endforeach()
  endif()
endforeach()

# The caches still name Quillmark's types and entry until they are rebuilt.
include("${CMAKE_CURRENT_LIST_DIR}/RefreshDesktopCaches.cmake")
qm_refresh_desktop_caches("${share}" "the desktop may still offer Quillmark for its files")
