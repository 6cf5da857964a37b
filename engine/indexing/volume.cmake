# Volume indexing: the raw MFT reader and FILE record parser, the NTFS
# volume enumerator with its linking and new-row passes, the removable-drive
# walker, path file numbers and the drive probe.
set(_zem_volume_sources
  drive_probe_win32.cpp
  mft_format.cpp
  mft_reader.cpp
  mft_record.cpp
  mft_source_image.cpp
  mft_source_volume_win32.cpp
  new_row_passes.cpp
  ntfs_enumerator.cpp
  path_file_number.cpp
  scan_support.cpp
)
zem_engine_library(zem_indexing_volume ${_zem_volume_sources})
target_link_libraries(zem_indexing_volume PUBLIC zem_database_changes zem_database zem_textkit_files
                      zem_textkit_text zem_textkit_time zem_foundation_threads zem_foundation_helpers
                      zem_foundation_sysutil zem_foundation_crash shell32)
