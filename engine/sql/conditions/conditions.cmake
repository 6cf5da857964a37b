# Conditions: WHERE compile and item lists, constants, evaluation, functions, time values.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_clock_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_constants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_evaluate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_where.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_where_lists.cpp)
