# Shared build settings and helpers for every Tonaro folder.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(TONARO_WERROR)
  add_compile_options(-Werror)
endif()
if(TONARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TONARO_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tonaro_library(NAME SOURCES... [LIBS ...]): one library per folder, whose
# headers are included as "folder/File.h" from the source root.
function(tonaro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder with headers only (so far).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tonaro_test(NAME SOURCES... [LIBS ...] [LABELS ...] [ENV VAR=value...]): a
# GoogleTest program whose tests run headless, with a private home, registry
# and temp folder (ENV adds to their environment).
function(tonaro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home} ${home}/config ${home}/runtime)
  set(env
    SDL_VIDEODRIVER=offscreen
    SDL_AUDIODRIVER=dummy
    HOME=${home}
    XDG_CONFIG_HOME=${home}/config
    XDG_RUNTIME_DIR=${home}/runtime
    TONARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    TONARO_BUILD_DIR=${CMAKE_BINARY_DIR}
    TONARO_TEST_WORK=${CMAKE_BINARY_DIR}/test-work/${name}
    # Leaks inside system libraries (fontconfig's caches) are not ours.
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp
    UBSAN_OPTIONS=print_stacktrace=1
    # A hung test must stay killable by the test driver (SDL would turn
    # SIGTERM into a quit event).
    SDL_NO_SIGNAL_HANDLERS=1
    ${ARG_ENV})
  # gtest_discover_tests of CMake 3.25 splits a list-valued ENVIRONMENT
  # property; starting each test through `cmake -E env` sets it whole.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  # Tests of one program share its work folder and the fixtures made there,
  # so they run one after another; different programs run side by side.
  # The fatal error report ends a process with exit code 0: its line must
  # fail the test, or a test cut short would count as passed.
  set(properties RESOURCE_LOCK ${name} FAIL_REGULAR_EXPRESSION "Gluck: ")
  # The properties travel as one flat list: an empty label list would drop
  # out of it and shift every name and value after it.
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# tonaro_fuzz(NAME SOURCES... LIBS ...): a libFuzzer target, built only with
# TONARO_FUZZ. In every other build the same sources link a small replay
# driver instead, and the test NAME_replay runs the target's kept inputs (the
# folders seeds/ and crashes/ beside its source) through it, so an input
# that once failed stays a test case.
function(tonaro_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TONARO_FUZZ)
    set(replay ${name}_replay)
    add_executable(${replay} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/common/ReplayMain.cpp)
    target_link_libraries(${replay} PRIVATE ${ARG_LIBS})
    set_target_properties(${replay} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-replay)
    set(home ${CMAKE_BINARY_DIR}/test-home/${replay})
    file(MAKE_DIRECTORY ${home} ${home}/config ${home}/runtime ${home}/tmp)
    add_test(NAME ${replay}
      COMMAND ${replay} ${CMAKE_CURRENT_SOURCE_DIR}/seeds ${CMAKE_CURRENT_SOURCE_DIR}/crashes)
    set_tests_properties(${replay} PROPERTIES
      LABELS fuzz-replay
      FAIL_REGULAR_EXPRESSION "Gluck: "
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;TMPDIR=${home}/tmp;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/fuzz/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1;SDL_NO_SIGNAL_HANDLERS=1")
    return()
  endif()
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(fuzz_targets ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
