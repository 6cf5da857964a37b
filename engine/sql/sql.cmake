# SQL engine, one library: its parts by concern in the subfolders, each with
# its own list (front end, conditions, the plain run, aggregates, subqueries
# and CTEs). Tests, case files and benchmarks stay here.
zem_engine_library(zem_sql)
foreach(_zem_part front conditions run aggregates subqueries)
  include(${CMAKE_CURRENT_SOURCE_DIR}/${_zem_part}/${_zem_part}.cmake)
endforeach()
target_link_libraries(zem_sql PUBLIC zem_database zem_database_file zem_database_sort zem_foundation_json
  zem_foundation_text zem_foundation_helpers zem::pg_query zem::pcre2_8)

if(BUILD_TESTING)
  add_executable(engine_sql_tests
    tests/sql_catalog_test.cpp
    tests/sql_plan_test.cpp
    tests/sql_compile_test.cpp
    tests/sql_readers_test.cpp
    tests/sql_where_test.cpp
    tests/sql_time_test.cpp
    tests/sql_functions_test.cpp
    tests/sql_run_test.cpp
    tests/sql_subquery_test.cpp
    tests/sql_aggregate_test.cpp
    tests/sql_groupby_storage_test.cpp
    tests/sql_fixture.cpp
  )
  target_link_libraries(engine_sql_tests PRIVATE zem_sql zem_database_changes zem::picojson)
  zem_add_gtest(engine_sql_tests PREFIX engine.sql.)

  # The case files go beside the test program (tests see no Linux folders).
  file(GLOB _zem_sql_cases CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/cases/*.jsonl)
  foreach(_zem_case IN LISTS _zem_sql_cases)
    get_filename_component(_zem_case_name ${_zem_case} NAME)
    configure_file(${_zem_case} ${CMAKE_CURRENT_BINARY_DIR}/sql_cases/${_zem_case_name} COPYONLY)
  endforeach()
  # The SQL guide agents read: its examples run over a fixture.
  configure_file(${PROJECT_SOURCE_DIR}/resources/engine/guides/sql.md ${CMAKE_CURRENT_BINARY_DIR}/sql_guide.md COPYONLY)
endif()

if(BUILD_TESTING)
  # The SQLite oracle: the Wine test writes the fixture's raw rows and reader
  # values, the Linux-side script derives the columns itself and compares.
  find_program(ZEM_PYTHON3 python3)
  add_test(NAME engine.sql.OracleDump
    COMMAND engine_sql_tests --gtest_also_run_disabled_tests --gtest_filter=SqlOracle.DISABLED_WriteFixtureRows
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(engine.sql.OracleDump PROPERTIES FIXTURES_SETUP zem_sql_oracle_rows TIMEOUT 120)
  if(ZEM_PYTHON3)
    add_test(NAME engine.sql.Oracle
      COMMAND ${ZEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/tests/sql_oracle.py
              ${CMAKE_CURRENT_BINARY_DIR}/sql_oracle_rows.jsonl ${CMAKE_CURRENT_SOURCE_DIR}/tests/cases)
    set_tests_properties(engine.sql.Oracle PROPERTIES FIXTURES_REQUIRED zem_sql_oracle_rows TIMEOUT 120)
  endif()
endif()

# Benchmark program, run by hand (engine/sql/bench/bench_sql.cpp says how).
add_executable(bench_sql bench/bench_sql.cpp)
target_link_libraries(bench_sql PRIVATE zem_sql zem_database_changes psapi)
# Narrowing, subqueries and content scans on the path corpus and a generated
# tree of text files (bench/bench_sql_subquery.cpp says how to run it).
add_executable(bench_sql_subquery bench/bench_sql_subquery.cpp ${PROJECT_SOURCE_DIR}/bench/corpus/corpus_input.cpp)
target_include_directories(bench_sql_subquery PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_sql_subquery PRIVATE zem_sql zem_database_changes)
