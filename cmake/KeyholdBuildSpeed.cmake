# Helpers that make the test builds cheaper without changing what they build or test.
# They are called from the root CMakeLists.txt on target names, after every folder was
# added, so that the folders' own CMakeLists.txt stay as they are.

option(KEYHOLD_PCH "Precompile the heavy Qt and GoogleTest headers of the Qt targets and the tests" ON)

# Every target defined in DIR and below.
function(keyhold_targets_below dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    keyhold_targets_below("${sub}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A definition that carries a path of this clone (the test data, Keyhold.lan, kh-cli)
# makes every object of its target differ from one clone to the next, so the compiler
# cache misses them all in a second clone. Such a definition goes only to the sources
# of TARGET that name it; the others then hit in any clone. A definition named in a
# header of the target stays on the whole target.
function(keyhold_scope_path_definitions target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(kept)
  foreach(definition IN LISTS definitions)
    if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      list(APPEND kept "${definition}")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(value "${CMAKE_MATCH_2}")
    if(NOT (value MATCHES "\\$<TARGET_FILE" OR value MATCHES "${PROJECT_SOURCE_DIR}"
            OR value MATCHES "${PROJECT_BINARY_DIR}"))
      list(APPEND kept "${definition}")
      continue()
    endif()
    set(users)
    set(in_header FALSE)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE file)
      if(NOT EXISTS "${file}")
        continue()
      endif()
      file(STRINGS "${file}" lines REGEX "${name}")
      if(lines)
        if(file MATCHES "\\.(h|hpp|hxx)$")
          set(in_header TRUE)
        else()
          list(APPEND users "${file}")
        endif()
      endif()
    endforeach()
    if(in_header)
      list(APPEND kept "${definition}")
    elseif(users)
      set_property(SOURCE ${users} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
    endif()
    # Named by no source: nothing needs it.
  endforeach()
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
endfunction()

# Qt's test library defines the test's source and build folders on every target that
# links it, for QFINDTESTDATA, which no test here uses: they are left out, so that the
# objects of the Qt tests are the same in every clone.
function(keyhold_drop_qt_test_paths)
  if(NOT TARGET Qt6::Test)
    return()
  endif()
  get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${definitions}")
endfunction()

# Precompiled headers, reused by every target of a kind in a build tree:
#   widgets  the Qt Widgets headers that nearly every source of the programs includes
#   tests    those and GoogleTest and QtTest, for the Qt tests
#   gtest    GoogleTest and GoogleMock, for the tests without Qt
# Each saves about half of a Qt source's compile time and a fifth of a test's.
function(keyhold_use_pch target kind)
  if(NOT KEYHOLD_PCH)
    return()
  endif()
  if(NOT TARGET ${target})
    message(AUTHOR_WARNING "keyhold_use_pch: no target ${target}")
    return()
  endif()
  set(host keyhold_pch_${kind})
  if(NOT TARGET ${host})
    if(kind STREQUAL "gtest")
      # Its users are executables without Qt, compiled as position independent executables
      # (Qt makes every target position independent code), and a precompiled header
      # serves only sources compiled the same way: so it is built for an executable too.
      file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pch/${kind}.cpp
           CONTENT "// The precompiled headers' own compilation.\nint main() { return 0; }\n")
      add_executable(${host} ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
      set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
    else()
      file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pch/${kind}.cpp
           CONTENT "// The precompiled headers' own compilation.\n")
      add_library(${host} OBJECT ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
    endif()
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set(headers <algorithm> <functional> <map> <memory> <string> <vector>)
    if(kind STREQUAL "widgets" OR kind STREQUAL "tests")
      list(APPEND headers
        <QtCore/QString> <QtCore/QObject> <QtCore/QTimer> <QtCore/QFile> <QtCore/QDir>
        <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
        <QtWidgets/QPushButton> <QtWidgets/QBoxLayout> <QtWidgets/QMenu> <QtWidgets/QTreeView>
        <QtWidgets/QHeaderView>)
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    if(kind STREQUAL "tests")
      list(APPEND headers <gtest/gtest.h> <QtTest/QTest>)
      target_link_libraries(${host} PRIVATE GTest::gtest Qt6::Test)
    elseif(kind STREQUAL "gtest")
      list(APPEND headers <filesystem> <gtest/gtest.h> <gmock/gmock.h>)
      target_link_libraries(${host} PRIVATE GTest::gmock GTest::gtest)
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
