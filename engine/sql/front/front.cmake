# Front end: column catalogue, plan model, parse thread, compile driver, clauses and targets.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_clauses_pending.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_compile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_parse_thread_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_targets.cpp)
