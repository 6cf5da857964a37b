# Aggregates: compile and finish, GROUP BY paths (general, storage order, window), group statistics.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_aggregate_compile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_aggregate_finish.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_group_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_group_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_group_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_groupby.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_groupby_storage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_groupby_window.cpp)
