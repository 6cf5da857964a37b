# Names: the name store and its bulk import.
target_sources(zem_database PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/name_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_store_bulk.cpp)
