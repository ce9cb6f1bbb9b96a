# Installs twice and checks what a desktop needs:
# - into PREFIX/destdir with DESTDIR set (as a package is made): every file in
#   its place, the menu entry starting the program by its path under the
#   prefix, no macOS scripts, and no desktop cache made there;
# - into the scratch prefix "PREFIX/pre fix" (as into the running system; the
#   blank is there on purpose): the install step refreshes the MIME cache
#   there and shows what the tools say; update-mime-database and
#   desktop-file-validate accept the files without a word, the entry starts
#   the program there, and a pupil document there is of Quillmark's type for
#   GIO (as the file managers see it); then packaging/Uninstall.cmake removes
#   it all, and the document is of Quillmark's type no more.
# The build's own install manifest (a teacher's installation) is kept.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
set(manifest ${BUILD_DIR}/install_manifest.txt)
set(kept ${BUILD_DIR}/install_manifest.txt.kept)
file(REMOVE ${kept})
if(EXISTS ${manifest})
  file(RENAME ${manifest} ${kept})
endif()
macro(restore_manifest)
  file(REMOVE ${manifest})
  if(EXISTS ${kept})
    file(RENAME ${kept} ${manifest})
  endif()
endmacro()
macro(fail text)
  restore_manifest()
  message(FATAL_ERROR "${text}")
endmacro()

file(REMOVE_RECURSE ${PREFIX})
set(ENV{DESTDIR} ${PREFIX}/destdir)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
unset(ENV{DESTDIR})
if(NOT rc EQUAL 0)
  fail("cmake --install failed: ${rc}")
endif()
set(root ${PREFIX}/destdir/usr)
foreach(f bin/quillmark libexec/quillmark/quillmark-x11
          share/applications/quillmark.desktop share/mime/packages/quillmark.xml
          share/icons/hicolor/scalable/apps/quillmark.svg share/quillmark/pictures/warning.png
          share/quillmark/Rodazizizaroveverid2010.avo share/quillmark/Rurizazaririvuzezoz2010-Schweiz.rbd)
  if(NOT EXISTS ${root}/${f})
    fail("not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${root}/share/mime/mime.cache)
  fail("an installation into DESTDIR made a MIME cache")
endif()
if(EXISTS ${root}/share/quillmark/scripts/macos OR NOT EXISTS ${root}/share/quillmark/scripts/linux/getFrontprocess)
  fail("the scripts installed are not the Linux ones alone")
endif()
file(READ ${root}/share/applications/quillmark.desktop desktop)
if(NOT desktop MATCHES "\nExec=/usr/bin/quillmark %F\n")
  fail("the desktop file does not start /usr/bin/quillmark with its files:\n${desktop}")
endif()
file(READ ${root}/share/mime/packages/quillmark.xml mime)
foreach(glob qmkopfnoten qmk rbd avo)
  if(NOT mime MATCHES "pattern=\"\\*\\.${glob}\"")
    fail("no mime type for .${glob}")
  endif()
endforeach()
foreach(type application/x-quillmark-kopfnoten application/x-quillmark-kopfnoten-old application/x-quillmark-sentencedb)
  if(NOT desktop MATCHES "${type};")
    fail("the desktop file does not offer ${type}")
  endif()
  if(NOT mime MATCHES "type=\"${type}\"")
    fail("${type} is not declared")
  endif()
endforeach()

# The desktop's tools (desktop-file-utils, shared-mime-info, GIO's command).
foreach(tool update-mime-database desktop-file-validate gio)
  find_program(QM_${tool} ${tool})
  if(NOT QM_${tool})
    fail("${tool} is missing (test.sh installs it)")
  endif()
endforeach()

# Into a scratch prefix: the install step runs update-mime-database there.
# The prefix is among the desktop's data folders (else the tool warns that
# no program would look there).
set(prefix "${PREFIX}/pre fix")
set(ENV{XDG_DATA_DIRS} ${prefix}/share:/usr/share)
set(ENV{XDG_DATA_HOME} ${PREFIX}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# What the tools said, without the list of installed files.
string(REGEX REPLACE "-- (Installing|Up-to-date): [^\n]*\n" "" said "${out}")
if(NOT rc EQUAL 0 OR said MATCHES "[Ww]arning|WARNING|[Ee]rror|Missing")
  fail("cmake --install into ${prefix} (${rc}):\n${said}")
endif()
if(NOT out MATCHES "update-mime-database ${prefix}/share/mime" OR NOT EXISTS ${prefix}/share/mime/mime.cache)
  fail("the install step made no MIME cache:\n${out}")
endif()

# The tools' own verdicts, every word they say shown.
execute_process(COMMAND ${QM_update-mime-database} ${prefix}/share/mime
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  fail("update-mime-database rejects the MIME package (${rc}):\n${out}")
endif()
execute_process(COMMAND ${QM_desktop-file-validate} ${prefix}/share/applications/quillmark.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  fail("desktop-file-validate does not accept the desktop entry (${rc}):\n${out}")
endif()
# The program's path holds a blank: quoted as an argument.
file(READ ${prefix}/share/applications/quillmark.desktop desktop)
if(NOT desktop MATCHES "\nExec=\"${prefix}/bin/quillmark\" %F\n")
  fail("the desktop file does not start ${prefix}/bin/quillmark with its files:\n${desktop}")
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
    fail("${name} is not of the type ${type} (${rc}):\n${out}")
  endif()
endforeach()

# The uninstall the README gives: nothing of Quillmark is left in the prefix,
# and the caches offer it for no file type.
file(STRINGS ${manifest} installed)
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "-- Removing [^\n]*\n" "" said "${out}")
if(NOT rc EQUAL 0 OR said MATCHES "[Ww]arning|WARNING|[Ee]rror")
  fail("the uninstall failed (${rc}):\n${said}")
endif()
foreach(file IN LISTS installed ITEMS "${prefix}/share/quillmark" "${prefix}/libexec/quillmark")
  if(EXISTS "${file}")
    fail("left after the uninstall: ${file}")
  endif()
endforeach()
set(offered "")
if(EXISTS "${prefix}/share/applications/mimeinfo.cache")
  file(READ "${prefix}/share/applications/mimeinfo.cache" offered)
endif()
if(offered MATCHES "quillmark")
  fail("the desktop's cache still offers Quillmark after the uninstall:\n${offered}")
endif()
execute_process(COMMAND ${QM_gio} info -a standard::content-type ${PREFIX}/files/Anna.qmkopfnoten
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "quillmark")
  fail("a pupil document is still of Quillmark's type after the uninstall (${rc}):\n${out}")
endif()

restore_manifest()
file(REMOVE_RECURSE ${PREFIX})
