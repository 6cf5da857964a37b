# Subqueries and CTEs: compile and evaluation.
target_sources(zem_sql PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sql_cte.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_subquery_compile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_subquery_eval.cpp)
