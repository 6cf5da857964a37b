# The plain run: scans, the id pass, output, prefetch, parallel blocks, narrowing, snippets, column readers.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_best_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_distinct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_expression_cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_id_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_narrowing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_snippets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_snippets_win32.cpp)
