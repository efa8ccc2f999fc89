# CMake hands moc the compiler's own include folders, so moc parses the C++ standard library anew for every
# header it reads: about two thirds of its time, and moc was the largest single cost of a clean build. moc
# needs nothing from there (its output is the same without them), so a small wrapper leaves those folders
# out. The C headers under /usr/include stay: they are found through the same folder as the libraries'.
#
# A test suite's own source (tests/.../*.cpp, whose test class moc reads) is read without Qt's and the
# system's folders as well: reading Qt's headers took moc 1-2 s per suite, and of all the suites' meta-objects
# it changes one line, a registration of QDBusVariant for a signal that Qt 6 takes from the meta-object's
# compiled type list anyway. Headers keep every folder: moc learns from Qt's headers which types are QObjects
# and which headers a meta-object needs, and the client's meta-objects depend on that.
function(kelvu_use_lean_moc)
  if(NOT CMAKE_HOST_UNIX OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(real_moc Qt6::moc LOCATION)
  set(patterns "")
  foreach(directory IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(directory MATCHES "c\\+\\+|/gcc/|/clang/")
      if(patterns)
        string(APPEND patterns "|")
      endif()
      string(APPEND patterns "-I${directory}")
    endif()
  endforeach()
  if(NOT real_moc OR NOT patterns)
    return()
  endif()
  set(KELVU_REAL_MOC ${real_moc})
  set(KELVU_MOC_DROPPED_PATTERNS "    ${patterns}")
  set(KELVU_MOC_SUITE_SOURCES "${CMAKE_SOURCE_DIR}/tests/*.cpp")
  set(wrapper ${CMAKE_BINARY_DIR}/lean-moc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/lean-moc.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  kelvu_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
