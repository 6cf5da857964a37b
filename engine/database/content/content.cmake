# Content: the content-read rules (the database library's) and file content
# and MD5 (the index file library's).
target_sources(zem_database PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/content_rules.cpp)
target_sources(zem_database_file PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_content_win32.cpp)
