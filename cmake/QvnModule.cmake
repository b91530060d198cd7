# Two precompiled headers for the whole build, each reused by many targets (a
# header per target cost 150 MB and its own compile): Qt Core's (qvn_pch.h)
# for the targets without widgets, Core, Gui and Widgets' (qvn_pch_widgets.h)
# for the targets that reach Qt Widgets, whose extra macros the first one
# could not see. Without them a clean build spent two fifths of its time
# reading Qt's headers again in every file. They are on with ccache too: GCC's
# header differs from build to build, so another build folder (a clean clone,
# a second worktree) does not take objects from the cache, but a clean build
# costs less with the headers than with a cold cache without them.
option(QVN_PCH "Compile with the shared precompiled headers" ON)
if(QVN_PCH)
  add_library(qvn_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/qvn_pch.cpp)
  target_link_libraries(qvn_pch PUBLIC Qt6::Core)
  target_precompile_headers(qvn_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/qvn_pch.h)
  add_library(qvn_pch_widgets STATIC ${CMAKE_SOURCE_DIR}/cmake/qvn_pch_widgets.cpp)
  target_link_libraries(qvn_pch_widgets PUBLIC Qt6::Widgets)
  target_precompile_headers(qvn_pch_widgets PRIVATE ${CMAKE_SOURCE_DIR}/cmake/qvn_pch_widgets.h)
endif()

# Marks a target for a precompiled header; qvn_apply_pch gives each its header
# once every target and its links are known.
function(qvn_use_pch target)
  set_property(GLOBAL APPEND PROPERTY QVN_PCH_TARGETS ${target})
endfunction()

# The targets a target reaches through its project libraries (Qt's modules
# among them, not what lies below them).
function(qvn_targets_reached target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR current MATCHES "::")
      continue()
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(qvn_apply_pch)
  if(NOT QVN_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY QVN_PCH_TARGETS)
  foreach(target IN LISTS targets)
    qvn_targets_reached(${target} reached)
    if("Qt6::Widgets" IN_LIST reached)
      target_precompile_headers(${target} REUSE_FROM qvn_pch_widgets)
    else()
      target_precompile_headers(${target} REUSE_FROM qvn_pch)
    endif()
  endforeach()
endfunction()

# qvn_module(NAME <target> [DEPS <targets...>] [TEST_DEPS <targets...>])
# Builds every .cpp of the calling folder into one static library and, when
# tests/<same relative path> exists, every .cpp there into one GoogleTest
# executable registered with CTest.
function(qvn_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return() # a folder whose first unit has not landed yet
  endif()
  add_library(${M_NAME} STATIC ${sources} ${headers})
  # Units include each other by folder path (<platform/sql/SqlEngine.h>); the
  # folder itself stays on the path for the includes written before that rule.
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC Qt6::Core ${M_DEPS})
  qvn_use_pch(${M_NAME})

  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(test_dir ${CMAKE_SOURCE_DIR}/tests/${rel})
  if(QVN_BUILD_TESTS AND EXISTS ${test_dir})
    file(GLOB test_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp)
    if(test_sources)
      set(test_target test_${M_NAME})
      add_executable(${test_target} ${test_sources})
      target_link_libraries(${test_target} PRIVATE ${M_NAME} ${M_TEST_DEPS}
        qvn_test_support GTest::gtest GTest::gmock)
      qvn_use_pch(${test_target})
      set_property(GLOBAL APPEND PROPERTY QVN_TEST_TARGETS ${test_target})
      qvn_discover_tests(${test_target} ${test_sources})
    endif()
  endif()
endfunction()

# Registers a test executable with CTest as a few processes, each running its
# share of the suites (QVN_PARTE, read by the tests' main) on the offscreen
# platform: about one process for every QVN_CASES_PER_PROCESS cases, so the
# cases of a program spread over the cores without a process start each. The
# suites named EnPantalla... test keys and focus as a desktop delivers them,
# so they run together on a virtual display with a window manager
# (scripts/on-display), one such run at a time.
set(QVN_CASES_PER_PROCESS 40 CACHE STRING "Test cases a CTest process of a test program runs, about")
function(qvn_discover_tests target)
  set(on_display OFF)
  set(cases 0)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} found REGEX "TEST(_F)?\\(EnPantalla" LIMIT_COUNT 1)
    if(found)
      set(on_display ON)
    endif()
    file(STRINGS ${source} declared REGEX "^TEST(_F|_P)?\\(")
    list(LENGTH declared n)
    math(EXPR cases "${cases} + ${n}")
  endforeach()
  math(EXPR parts "(${cases} + ${QVN_CASES_PER_PROCESS} - 1) / ${QVN_CASES_PER_PROCESS}")
  if(parts LESS 1)
    set(parts 1)
  endif()
  foreach(part RANGE 1 ${parts})
    add_test(NAME ${target}.${part}de${parts}
      COMMAND ${target} --gtest_filter=-EnPantalla* WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The larger programs start first on a clean build, which has no timings yet.
    set_tests_properties(${target}.${part}de${parts} PROPERTIES COST ${cases}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QVN_SOURCE_DIR=${CMAKE_SOURCE_DIR};QVN_PARTE=${part}/${parts}")
  endforeach()
  if(on_display)
    add_test(NAME ${target}.EnPantalla
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/on-display $<TARGET_FILE:${target}> --gtest_filter=EnPantalla*
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${target}.EnPantalla PROPERTIES
      ENVIRONMENT "QVN_SOURCE_DIR=${CMAKE_SOURCE_DIR}" RESOURCE_LOCK display)
  endif()
endfunction()

# Sources that include libqpdf's headers: those do not compile as C++20 under
# clang with libstdc++ 12 (a vector of an incomplete type in JSON.hh), so these
# files alone are read as C++17, without the C++20 precompiled header.
function(qvn_qpdf_sources)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS -std=c++17)
endfunction()
