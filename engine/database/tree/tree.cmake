# The folder tree: tree indexes, paths, child lookup, excluded folders.
target_sources(zem_database PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/child_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excluded_dirs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_index.cpp)
