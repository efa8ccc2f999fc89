# Links with the first of KELVU_LINKERS that the compiler can use (mold links the test programs in a fraction
# of the default linker's time), otherwise with the compiler's default linker.
include(CheckLinkerFlag)

set(KELVU_LINKERS "mold;lld" CACHE STRING "Linkers to try in order (-fuse-ld=<name>); empty for the default")
set(KELVU_LINKER "")
foreach(linker IN LISTS KELVU_LINKERS)
  check_linker_flag(CXX "-fuse-ld=${linker}" KELVU_LINKER_${linker}_WORKS)
  if(KELVU_LINKER_${linker}_WORKS)
    set(KELVU_LINKER ${linker})
    break()
  endif()
endforeach()

if(KELVU_LINKER)
  add_link_options(-fuse-ld=${KELVU_LINKER})
  message(STATUS "Linker: ${KELVU_LINKER}")
else()
  message(STATUS "Linker: the compiler's default")
endif()
