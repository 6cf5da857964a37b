# The removable-drive walker, the new-row passes of a scan, path file numbers
# and the scan support shared by the enumerators.
target_sources(zem_indexing_volume PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/folder_listing_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_row_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_file_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/removable_walk_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/removable_walker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/walk_listing.cpp)
