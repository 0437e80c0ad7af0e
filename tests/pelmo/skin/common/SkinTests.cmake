# skin_test(NAME SOURCES ... LIBS ...): a tonaro_test that also knows its
# folders when the test environment does not reach it.
function(skin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  tonaro_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} LABELS skin)
  target_compile_definitions(${name} PRIVATE
    SKIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SKIN_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SKIN_TEST_WORK_DIR="${CMAKE_BINARY_DIR}/test-work/${name}"
    SKINC_PATH="$<TARGET_FILE:skinc>")
  if(TARGET skinc)
    add_dependencies(${name} skinc)
  endif()
endfunction()
