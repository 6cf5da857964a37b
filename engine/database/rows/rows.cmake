# Rows and fields: the row store, field access, data classes,
# page memory and the time zone.
target_sources(zem_database PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_zone_win32.cpp)
