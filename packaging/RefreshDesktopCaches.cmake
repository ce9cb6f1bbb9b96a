# The desktop's caches of the MIME types and of the menu entries' file types
# under `share`, rebuilt after an install or an uninstall; what the tools say
# is shown, and a refusal is a warning that ends with `consequence`.
function(qm_refresh_desktop_caches share consequence)
  foreach(step "update-mime-database;mime" "update-desktop-database;applications")
    list(GET step 0 tool)
    list(GET step 1 folder)
    find_program(QM_TOOL_${tool} ${tool})
    if(NOT QM_TOOL_${tool})
      message(STATUS "No ${tool}: the desktop's cache of ${share}/${folder} is not refreshed")
    elseif(IS_DIRECTORY "${share}/${folder}")
      message(STATUS "${tool} ${share}/${folder}")
      execute_process(COMMAND ${QM_TOOL_${tool}} "${share}/${folder}" RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(WARNING "${tool} failed (${result}): ${consequence}")
      endif()
    endif()
  endforeach()
endfunction()
