# With Ninja, moc's step does not notice a unit added to or removed from a target (its depfile
# names only the headers it saw before), so a new Q_OBJECT header would link without its moc code.
# When the list of a target's files changes, drop the step's stamp so that it runs again.
function(ammerlin_refresh_moc name sources)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_units.txt")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp"
                "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/deps")
  endif()
endfunction()

# Every unit of a library or a test program reads the same heavy headers first, the standard
# library's containers, strings and algorithms above all, and parsing them was most of a unit's
# compile time: each target compiles them once into a precompiled header that its units load
# before their first line. PRECOMPILE adds headers of the target's own: Qt's only where the
# folder includes Qt itself (the platform, the console, the tests), never in the toolkit or the
# meter, whose units would otherwise see Qt's macros (`emit`, `signals`) that they never asked
# for. A unit still includes what it uses; AMMERLIN_PRECOMPILE=OFF builds without.
set(AMMERLIN_PRECOMPILED_STD <algorithm> <array> <chrono> <cstdint> <cstring> <functional> <map>
    <memory> <optional> <string> <string_view> <unordered_map> <utility> <vector>)
# Qt's headers of the folders that include Qt's widgets themselves.
set(AMMERLIN_PRECOMPILED_QT <QObject> <QString> <QImage> <QWidget>)
# On with GCC (the Release tree) only. Clang's precompiled header holds the paths of the checkout
# that made it, so the compiler cache takes it, and every unit that loads it, for new in each other
# checkout: a fresh clone (CI's run, a new worktree) compiled the whole sanitized tree afresh
# instead of from the cache. GCC's units are served from the cache in any checkout.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ammerlin_precompile_default ON)
else()
  set(ammerlin_precompile_default OFF)
endif()
option(AMMERLIN_PRECOMPILE "Compile each target's common headers once (precompiled headers)"
       ${ammerlin_precompile_default})
function(ammerlin_precompile target)
  if(AMMERLIN_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${AMMERLIN_PRECOMPILED_STD} ${ARGN})
    # Clang records the times of the files a precompiled header read and refuses the header when
    # one differs: served from the compiler cache to another checkout, whose files have other
    # times, it would be refused. Without the times it is the same file in every checkout.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

# Every folder of sources is one library made of all its .cpp files, so that a new unit needs
# no edit here: drop FThing.h/.cpp into the folder and re-run cmake.
function(ammerlin_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;EXCLUDE;PRECOMPILE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  set(has_cpp FALSE)
  foreach(s ${sources})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    ammerlin_precompile(${name} ${ARG_PRECOMPILE})
    ammerlin_refresh_moc(${name} "${sources}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Most of a test file's compile time goes to the headers it shares with the files beside it, so a
# test program compiles its files in batches: one unit includes up to AMMERLIN_TEST_BATCH files of
# one folder (in the order of their names) and reads their headers once. The files are included by
# their path under the checkout, so that a batch is the same text in every checkout and the shared
# compiler cache serves it to all of them; editing one file compiles its batch only. The files of a
# batch share one unit: a file's own helpers (an anonymous namespace, a static function) must not
# take a name another file of its folder or a shared test header uses, or a call may find the other
# one. AMMERLIN_TEST_BATCH=1 compiles each file alone.
set(AMMERLIN_TEST_BATCH 8 CACHE STRING "Test files compiled together in one unit (1: each alone)")
function(ammerlin_test_batches name sources out)
  set(cpps)
  foreach(s ${sources})
    if(s MATCHES "\\.cpp$")
      list(APPEND cpps "${s}")
    endif()
  endforeach()
  if(AMMERLIN_TEST_BATCH LESS_EQUAL 1 OR NOT cpps)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(SORT cpps)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${name}_batches")
  set(batches)
  set(folder "")
  set(text "")
  set(count 0)
  set(index 0)
  # Writes the batch gathered so far, touching the file only when its text changed.
  macro(ammerlin_flush_batch)
    if(count GREATER 0)
      string(MAKE_C_IDENTIFIER "${folder}" stem)
      set(file "${dir}/${stem}_${index}.cpp")
      set(old "")
      if(EXISTS "${file}")
        file(READ "${file}" old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE "${file}" "${text}")
      endif()
      list(APPEND batches "${file}")
      math(EXPR index "${index} + 1")
      set(text "")
      set(count 0)
    endif()
  endmacro()
  foreach(cpp ${cpps})
    file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${cpp}")
    get_filename_component(here "${path}" DIRECTORY)
    if(NOT here STREQUAL folder OR count GREATER_EQUAL AMMERLIN_TEST_BATCH)
      ammerlin_flush_batch()
      if(NOT here STREQUAL folder)
        set(index 0)
      endif()
      set(folder "${here}")
    endif()
    string(APPEND text "#include \"${path}\"\n")
    math(EXPR count "${count} + 1")
  endforeach()
  ammerlin_flush_batch()
  # A batch left over from a longer list would only lie there; remove it.
  file(GLOB stale "${dir}/*.cpp")
  if(batches)
    list(REMOVE_ITEM stale ${batches})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
  set(${out} "${batches}" PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder; every .cpp in it is part of it, but those EXCLUDE
# names (regular expressions: the support a test library builds).
function(ammerlin_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "DIRS;LIBS;EXCLUDE;PRECOMPILE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  ammerlin_test_batches(${name} "${sources}" batches)
  # A batched program is its batches (and its headers, for moc): its files are not its units.
  # They are left out rather than marked as headers, since a file's properties hold for every
  # target of the folder, and a program of its own that compiles one of them (the thread test,
  # the held-button guard) would then compile nothing.
  set(units ${sources})
  if(batches)
    list(FILTER units EXCLUDE REGEX "\\.cpp$")
  endif()
  add_executable(${name} ${units} ${batches})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} seeded_walk fresh_folder test_paths Qt6::Test GTest::gtest GTest::gmock GTest::gtest_main)
  ammerlin_refresh_moc(${name} "${sources}")
  # GCC warns of a class whose base lives in an anonymous namespace unless the class stands in the
  # unit's own file, where it cannot be defined twice; in a batch every test file is an included
  # one, so a test of a file's own fixture would warn.
  if(batches AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # A test file's compile time goes mostly to its headers and the optimiser, and the tests' own
  # code need not be fast: the code under test keeps its tree's level. This keeps a cold CI run on
  # a small machine within its time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1> $<$<CONFIG:Debug>:-O0>)
  ammerlin_precompile(${name} <gtest/gtest.h> <QTest> ${ARG_PRECOMPILE})
  include(GoogleTest)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # A test is labelled with its program's label, else with its program's name, so that
  # scripts/test can leave to ctest the tests of the programs it does not run in shards.
  if(ARG_LABEL)
    list(APPEND props LABELS ${ARG_LABEL})
  else()
    list(APPEND props LABELS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
