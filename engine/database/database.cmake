# File database: the table object here; its row store and fields, name
# store, tree indexes and paths, excluded directories, per-row sort keys,
# row-by-row patches of the default order and the content-read rules come
# from the subfolders' lists (rows/, names/, tree/, orders/, content/).
zem_engine_library(zem_database
  database.cpp)
target_link_libraries(zem_database PUBLIC zem_foundation_json zem_foundation_memory zem_foundation_crash zem_textkit_match
                      zem_foundation_text zem_foundation_buffers)
if(ZEM_HAVE_DEPS)
  find_package(Threads)
  target_link_libraries(zem_database PUBLIC zem::tbb)
  target_compile_definitions(zem_database PRIVATE ZEM_DB_HAVE_TBB)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Debug builds refuse mutations without the write lock so races show up.
  target_compile_definitions(zem_database PRIVATE ZEM_DB_REFUSE_UNLOCKED_WRITES)
endif()

if(BUILD_TESTING)
  add_executable(engine_database_tests
    tests/data_classes_test.cpp
    tests/name_store_test.cpp
    tests/row_store_test.cpp
    tests/tree_test.cpp)
  target_link_libraries(engine_database_tests PRIVATE zem_database)
  zem_add_gtest(engine_database_tests PREFIX engine.database.)
endif()
