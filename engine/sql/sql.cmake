# SQL engine: column catalogue, plan model, parse entry and compile driver,
# column value readers.
zem_engine_library(zem_sql
  sql_catalog.cpp
  sql_plan.cpp
  sql_compile.cpp
  sql_clauses_pending.cpp
  sql_readers.cpp
)
target_link_libraries(zem_sql PUBLIC zem_database zem_database_file zem_database_sort zem_foundation_json
  zem_textkit_text zem::pg_query zem::pcre2_8)
