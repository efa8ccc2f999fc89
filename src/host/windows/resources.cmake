# kelvu_add_windows_resources(<target>): links the version block, the application manifest and icon 101
# into <target>, generated from the values in cmake/kelvu_identity.cmake.
function(kelvu_add_windows_resources target)
  set(templates ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)

  string(REPLACE "." ";" version "${KELVU_VERSION}")
  list(GET version 0 major)
  list(GET version 1 minor)
  list(GET version 2 patch)
  list(GET version 3 build)
  set(KELVU_VERSION_COMMAS "${major},${minor},${patch},${build}")
  set(KELVU_VERSION_TEXT "${major}.${minor}.${patch}+${build}")
  set(KELVU_ICON_FILE ${dir}/${KELVU_PRODUCT_NAME}.ico)
  set(KELVU_MANIFEST_FILE ${dir}/${KELVU_PRODUCT_NAME}.manifest)
  set(rc_file ${dir}/${KELVU_PRODUCT_NAME}.rc)
  configure_file(${templates}/kelvu_client.manifest.in ${KELVU_MANIFEST_FILE} @ONLY)
  configure_file(${templates}/kelvu_client.rc.in ${rc_file} @ONLY)

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${KELVU_ICON_FILE}
    COMMAND ${Python3_EXECUTABLE} ${templates}/make_icon.py ${KELVU_ICON_FILE}
    DEPENDS ${templates}/make_icon.py
    COMMENT "Drawing the program icon"
    VERBATIM)

  target_sources(${target} PRIVATE ${rc_file} ${KELVU_ICON_FILE})
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${KELVU_ICON_FILE};${KELVU_MANIFEST_FILE}")
  if(MSVC)
    # The manifest is one of the resources; a second one from the linker would clash with it.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
