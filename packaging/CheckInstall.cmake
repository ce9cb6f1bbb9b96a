# Installs twice and checks what a desktop needs:
# - into PREFIX/destdir with DESTDIR set (as a package is made): every file in
#   its place, and no desktop cache made there;
# - into the scratch prefix PREFIX/prefix (as into the running system): the
#   install step refreshes the MIME cache there and shows what the tools say;
#   update-mime-database and desktop-file-validate accept the files without
#   an error, and a pupil document there is of Quillmark's type for GIO (as
#   the file managers see it).
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
set(ENV{DESTDIR} ${PREFIX}/destdir)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
unset(ENV{DESTDIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(root ${PREFIX}/destdir/usr)
foreach(f bin/quillmark libexec/quillmark/quillmark-x11
          share/applications/quillmark.desktop share/mime/packages/quillmark.xml
          share/icons/hicolor/scalable/apps/quillmark.svg share/quillmark/pictures/warning.png
          share/quillmark/Rodazizizaroveverid2010.avo share/quillmark/Rurizazaririvuzezoz2010-Schweiz.rbd)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${root}/share/mime/mime.cache)
  message(FATAL_ERROR "an installation into DESTDIR made a MIME cache")
endif()
file(READ ${root}/share/applications/quillmark.desktop desktop)
if(NOT desktop MATCHES "\nExec=quillmark %F\n")
  message(FATAL_ERROR "the desktop file does not start quillmark with its files")
endif()
file(READ ${root}/share/mime/packages/quillmark.xml mime)
foreach(glob qmkopfnoten qmk rbd avo)
  if(NOT mime MATCHES "pattern=\"\\*\\.${glob}\"")
    message(FATAL_ERROR "no mime type for .${glob}")
  endif()
endforeach()
foreach(type application/x-quillmark-kopfnoten application/x-quillmark-kopfnoten-old application/x-quillmark-sentencedb)
  if(NOT desktop MATCHES "${type};")
    message(FATAL_ERROR "the desktop file does not offer ${type}")
  endif()
  if(NOT mime MATCHES "type=\"${type}\"")
    message(FATAL_ERROR "${type} is not declared")
  endif()
endforeach()

# The desktop's tools (desktop-file-utils, shared-mime-info, GIO's command).
foreach(tool update-mime-database desktop-file-validate gio)
  find_program(QM_${tool} ${tool})
  if(NOT QM_${tool})
    message(FATAL_ERROR "${tool} is missing (test.sh installs it)")
  endif()
endforeach()

# Into a scratch prefix: the install step runs update-mime-database there.
# The prefix is among the desktop's data folders (else the tool warns that
# no program would look there).
set(prefix ${PREFIX}/prefix)
set(ENV{XDG_DATA_DIRS} ${prefix}/share:/usr/share)
set(ENV{XDG_DATA_HOME} ${PREFIX}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# What the tools said, without the list of installed files.
string(REGEX REPLACE "-- (Installing|Up-to-date): [^\n]*\n" "" said "${out}")
if(NOT rc EQUAL 0 OR said MATCHES "[Ww]arning|WARNING|[Ee]rror|Missing")
  message(FATAL_ERROR "cmake --install into ${prefix} (${rc}):\n${said}")
endif()
if(NOT out MATCHES "update-mime-database ${prefix}/share/mime" OR NOT EXISTS ${prefix}/share/mime/mime.cache)
  message(FATAL_ERROR "the install step made no MIME cache:\n${out}")
endif()

# The tools' own verdicts, every word they say shown.
execute_process(COMMAND ${QM_update-mime-database} ${prefix}/share/mime
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "update-mime-database rejects the MIME package (${rc}):\n${out}")
endif()
execute_process(COMMAND ${QM_desktop-file-validate} ${prefix}/share/applications/quillmark.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# A version of the desktop entry newer than the validator knows is no error
# of the file.
string(REGEX REPLACE "[^\n]*error: value \"[0-9.]+\" for key \"Version\"[^\n]*is not a known version\n?" "" errors "${out}")
if(errors MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate rejects the desktop entry:\n${out}")
endif()

# A pupil document and a sentence database, as GIO sees them with the
# prefix's MIME data (XDG_DATA_DIRS above; no user's own data).
file(WRITE ${PREFIX}/files/Anna.qmkopfnoten "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmarkKopfnoten/>\n")
file(COPY ${root}/share/quillmark/Rodazizizaroveverid2010.avo DESTINATION ${PREFIX}/files)
foreach(case "Anna.qmkopfnoten;application/x-quillmark-kopfnoten"
             "Rodazizizaroveverid2010.avo;application/x-quillmark-sentencedb")
  list(GET case 0 name)
  list(GET case 1 type)
  execute_process(COMMAND ${QM_gio} info -a standard::content-type ${PREFIX}/files/${name}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "standard::content-type: ${type}\n")
    message(FATAL_ERROR "${name} is not of the type ${type} (${rc}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
