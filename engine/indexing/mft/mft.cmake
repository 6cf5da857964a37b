# The raw MFT reader and its sources (volume, image), the FILE record parser
# and the NTFS volume enumerator.
target_sources(zem_indexing_volume PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mft_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mft_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mft_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mft_source_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mft_source_volume_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ntfs_enumerator.cpp)
