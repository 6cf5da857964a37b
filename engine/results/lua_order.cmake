# Ordering a Lua filter stage by an output column (its own library until
# the result object's library takes it in).
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_results_lua_order
    lua_stage_order.cpp)
  target_link_libraries(zem_results_lua_order PUBLIC zem_search zem_database zem_foundation_threads
    zem_foundation_crash zem::lua zem::tbb)
endif()
