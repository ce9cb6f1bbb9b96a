# Installs the menu entry, run by `cmake --install`. Its Exec line names the
# installed program by its full path under the prefix given to the install
# (not the DESTDIR it is copied under), so that the menu and a double-clicked
# pupil document start Quillmark wherever it is installed, its folder on PATH
# or not (~/.local/bin on a first install, /opt/...).
#
# Set before: QM_DESKTOP_TEMPLATE, QM_DESKTOP_WORK (a scratch file),
# QM_BINDIR and QM_APPLICATIONSDIR (relative to the prefix, or absolute).
foreach(dir QM_BINDIR QM_APPLICATIONSDIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

# The program's path as one argument of an Exec line: "%" doubled, and a path
# with any reserved character quoted, with '"', '`', '$' and '\' escaped
# inside the quotes and every '\' escaped once more as the entry's strings
# want it.
set(exec "${QM_BINDIR}/quillmark")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[^A-Za-z0-9/._+%-]")
  foreach(c "\\" "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
endif()

set(QM_EXEC "${exec}")
configure_file("${QM_DESKTOP_TEMPLATE}" "${QM_DESKTOP_WORK}" @ONLY)
file(INSTALL DESTINATION "${QM_APPLICATIONSDIR}" TYPE FILE RENAME quillmark.desktop FILES "${QM_DESKTOP_WORK}")
file(REMOVE "${QM_DESKTOP_WORK}")
