# Precompiled headers: the Qt, QCoro, JSON and standard headers that nearly every file includes are parsed,
# and their templates instantiated, once per build instead of once per file. Three of them serve every
# target: one for the client's code, one for the client's files above the core, and one, with QtTest, the
# fakes' Qt classes and the common fixtures, for the tests. Each ends in a header of the project's own
# (src/core/common/precompiled.h, src/app/precompiled.h, tests/support/precompiled.h) with the project
# headers most of its files read and the instantiations they repeat. No file relies on them: the asan preset
# builds every file without them.
#
# A macro that a header tests must be set alike for the header and every file that uses it: the tests'
# header therefore carries the definitions of the HTTP server it reads, which every test target has too.
#
# Clang refuses a precompiled header built with a macro defined differently from the file that uses it, but
# accepts one that the file defines and the header did not. So the headers are built without any of the
# macros that differ between targets: no library's own definitions and none of QtTest's per-folder
# QT_TESTCASE_* paths. GCC would fall back to parsing for many files, and gains little even where it does not,
# so the headers are on by default for Clang only.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(precompile_default ON)
else()
  set(precompile_default OFF)
endif()
option(KELVU_PRECOMPILE_HEADERS "Precompile the common headers (Clang)" ${precompile_default})

set(KELVU_CLIENT_PRECOMPILED
  <algorithm> <chrono> <functional> <memory> <optional> <stdexcept> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMetaType> <QObject>
  <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <QColor> <QGuiApplication> <QImage>
  <QQmlEngine> <QQuickItem> <QtQml/qqmlregistration.h>
  <QAbstractListModel> <QJsonArray> <QQmlContext> <QRandomGenerator> <QVariantList>
  <QCoroTask> <QCoroSignal> <QCoroTimer>
  <nlohmann/json.hpp>
  ${CMAKE_SOURCE_DIR}/src/core/common/precompiled.h)
# The client's own files above the core (src/app, src/features, src/shared_ui) also read the controller's
# header and the records' headers: a third header, for those files alone, so that no file of the core sees
# them.
set(KELVU_FEATURES_PRECOMPILED ${KELVU_CLIENT_PRECOMPILED} ${CMAKE_SOURCE_DIR}/src/app/precompiled.h)
set(KELVU_TEST_PRECOMPILED ${KELVU_CLIENT_PRECOMPILED}
  <QtTest> <QSignalSpy> <QTemporaryDir> <QHostAddress> <QTcpServer> <QTcpSocket> <QQmlComponent> <QQuickWindow>
  ${CMAKE_SOURCE_DIR}/tests/support/precompiled.h)

# Targets that link any of these use the client's header; those that link the test support use the tests'.
set(KELVU_CLIENT_LIBRARIES app kelvu_platform kelvu_host kelvu_fake_service)

function(kelvu_add_precompiled name headers)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header ${name}.\n")
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE
    Qt6::Core Qt6::Network Qt6::Gui Qt6::Qml Qt6::Quick Qt6::Multimedia QCoro6::Core QCoro6::Network
    nlohmann_json::nlohmann_json)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_precompile_headers(${name} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without the headers' times inside, a rebuilt header is the same file and ccache still hits.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# The header then carries the code of its inline functions and of the templates it instantiates, compiled once
# into an object of its own (named in out) instead of again into every object that uses them: a sixth less to
# compile in each test suite. Only programs link it, dropping what they do not use: it holds every inline
# function of its headers, a few of which call what no library exports. The client's libraries, which would
# export all of it, keep their headers as they are.
function(kelvu_add_precompiled_code name out)
  target_compile_options(${name} PRIVATE -fpch-codegen)
  set(built ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch)
  set(object ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.dir/${name}_code.o)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  # The header's macros are inside it.
  list(FILTER flags EXCLUDE REGEX "^-[DU]")
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} -fPIC -c ${built} -o ${object}
    DEPENDS ${name} ${built}
    COMMENT "Compiling the code of the precompiled header ${name}"
    VERBATIM)
  # Owns the rule, so that targets of other folders find it.
  add_custom_target(${name}_code DEPENDS ${object})
  set(${out} ${object} PARENT_SCOPE)
endfunction()

function(kelvu_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kelvu_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives the target's sources whose path matches the pattern the header instead of the target's own. CMake
# chooses a header per target, so this adds what it adds for a header it reuses, file by file.
function(kelvu_precompile_sources target header pattern)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(built ${CMAKE_BINARY_DIR}/CMakeFiles/${header}.dir/cmake_pch.hxx)
  set(chosen "")
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(path MATCHES "${pattern}" AND path MATCHES "\\.cpp$")
      list(APPEND chosen ${path})
    endif()
  endforeach()
  set_source_files_properties(${chosen} TARGET_DIRECTORY ${target} PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON
    COMPILE_OPTIONS "-Winvalid-pch;-Xclang;-include-pch;-Xclang;${built}.pch;-Xclang;-include;-Xclang;${built}"
    OBJECT_DEPENDS ${built}.pch)
endfunction()

# Called once every target exists, so that targets added anywhere later still get their header.
function(kelvu_use_precompiled_headers)
  if(NOT KELVU_PRECOMPILE_HEADERS)
    return()
  endif()
  kelvu_collect_targets(${CMAKE_SOURCE_DIR} targets)
  kelvu_add_precompiled(kelvu_client_pch "${KELVU_CLIENT_PRECOMPILED}")
  kelvu_add_precompiled(kelvu_features_pch "${KELVU_FEATURES_PRECOMPILED}")
  kelvu_precompile_sources(app kelvu_features_pch "^${CMAKE_SOURCE_DIR}/src/(app|features|shared_ui)/")
  set(test_code "")
  if(TARGET kelvu_test_support)
    kelvu_add_precompiled(kelvu_test_pch "${KELVU_TEST_PRECOMPILED}")
    # QtTest's headers without its definitions, which name each target's own folders.
    target_include_directories(kelvu_test_pch PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(kelvu_test_pch PRIVATE QT_TESTLIB_LIB)
    target_include_directories(kelvu_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(kelvu_test_pch PRIVATE Qt6::HttpServer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      kelvu_add_precompiled_code(kelvu_test_pch test_code)
    endif()
  endif()

  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    # Clang refuses a header built without the sanitizers a target adds for itself (the fuzz targets).
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "-fsanitize")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
      set(libraries "")
    endif()
    set(header "")
    if(target STREQUAL "kelvu_test_support" OR "kelvu_test_support" IN_LIST libraries)
      set(header kelvu_test_pch)
    else()
      foreach(library IN LISTS KELVU_CLIENT_LIBRARIES)
        if(target STREQUAL library OR library IN_LIST libraries)
          set(header kelvu_client_pch)
        endif()
      endforeach()
    endif()
    if(header)
      target_precompile_headers(${target} REUSE_FROM ${header})
    endif()
    if(header STREQUAL "kelvu_test_pch" AND test_code AND type STREQUAL "EXECUTABLE")
      set_source_files_properties(${test_code} TARGET_DIRECTORY ${target} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
      target_sources(${target} PRIVATE ${test_code})
      add_dependencies(${target} kelvu_test_pch_code)
      target_link_options(${target} PRIVATE LINKER:--gc-sections)
    endif()
  endforeach()
endfunction()
