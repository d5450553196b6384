# slosh_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
#   A static library whose headers are included as "<folder>/<file>.h" from the repo root.
function(slosh_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE slosh_warnings ${A_PRIVATE_DEPS})
endfunction()

# slosh_test(<name> SOURCES ... DEPS ... [LABELS ...] [ES])
#   A GoogleTest program; its cases are discovered when CTest runs, not at build time.
#   ES: its cases run a second time on a GLES 3.1 context (SLOSH_TEST_GL=es, names "es.*").
function(slosh_test name)
  if(NOT SLOSH_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "ES" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE slosh_warnings ${A_DEPS} GTest::gmock GTest::gtest_main)
  # An empty LABELS value would shift the property pairs, so it is only passed when set.
  set(props ENVIRONMENT "SLOSH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  if(A_ES)
    # One value per property: the discovery script splits lists (labels take the first only).
    set(es_props ENVIRONMENT "SLOSH_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ENVIRONMENT_MODIFICATION "SLOSH_TEST_GL=set:es"
                 LABELS es)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "es." TEST_LIST ${name}_ES_TESTS
                         PROPERTIES ${es_props})
  endif()
endfunction()
