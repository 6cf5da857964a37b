# Conditions: WHERE compile (function, CASE and CAST operands with it), item
# lists, constants, row evaluation, time values.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_clock_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_constants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_evaluate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_where.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_where_lists.cpp)
