# Fails when a file of src/core includes a header from above it: src/app, src/features or src/shared_ui, by
# its path or by a bare file name that only the folders above it hold.
# cmake -DSOURCE_DIR=<src> -P kelvu_core_includes.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE above_headers RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/features/*.h ${SOURCE_DIR}/shared_ui/*.h)
set(above_names "")
foreach(header IN LISTS above_headers)
  get_filename_component(name ${header} NAME)
  list(APPEND above_names ${name})
endforeach()

file(GLOB_RECURSE core_files ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
set(offences "")
foreach(path IN LISTS core_files)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  get_filename_component(folder ${path} DIRECTORY)
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    if(included MATCHES "^(app|features|shared_ui)/")
      list(APPEND offences "${shown}: ${included}")
    elseif(NOT included MATCHES "/" AND NOT EXISTS ${folder}/${included} AND included IN_LIST above_names)
      list(APPEND offences "${shown}: ${included}")
    endif()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " shown)
  message(FATAL_ERROR "src/core includes headers from above it:\n  ${shown}")
endif()
list(LENGTH core_files count)
message(STATUS "src/core: ${count} files include nothing from src/app, src/features or src/shared_ui")
