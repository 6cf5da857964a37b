# The engine's composition: the library that installs the search executor
# and the parts of other folders into an engine object (services.cpp). It
# links what zem_search itself cannot (those parts depend on zem_search).
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_search_wired
    services.cpp)
  target_link_libraries(zem_search_wired PUBLIC zem_search zem_search_query zem_sql zem_lua zem_results)
endif()
