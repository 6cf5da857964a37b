# Library and program code compiles in batches too: a library's files are read
# as one translation unit of up to ZEM_LIBRARY_UNITY_BATCH files, so the
# Windows, standard and dependency headers are parsed once a batch. The
# options (-O2 and the rest) stay those of each target. Test executables batch
# by their own setting (ZemTesting.cmake); third-party code does not batch.
set(ZEM_LIBRARY_UNITY_BATCH 8 CACHE STRING "Library and program files compiled together (0: each alone)")

# Files compiled alone: a file-local name of theirs (a helper in an anonymous
# namespace or a static function, a macro, a using-directive) is also defined
# or used by another file of their library, so in one unit they would collide
# or, worse, one file's call could pick the other file's overload.
# tools/testing/batch-names.py lists such names for a configured build
# folder (the test tools.testing.BatchesShareNoFileLocalNames runs it).
set(ZEM_LIBRARY_FILES_ALONE
  app/links/file_ops_win32.cpp
  app/links/system_utils_win32.cpp
  app/links/tests/fake_neighbours.cpp
  app/pluginhost/capsule_menu_shell.cpp
  app/pluginhost/ext_settings.cpp
  app/pluginhost/ext_tool_windows_shell.cpp
  app/pluginhost/manager/detail_page.cpp
  app/pluginhost/manager/editor_controls.cpp
  app/pluginhost/views_bridge_shell.cpp
  app/preview/chart/group_stats.cpp
  app/preview/input/lightbox_input.cpp
  app/preview/input/pane_mouse.cpp
  app/preview/loaders/page_loader.cpp
  app/preview/loaders/text_reader.cpp
  app/preview/loaders/wic_pixels.cpp
  app/preview/media/backend/media_backend_mf.cpp
  app/preview/media/media_view.cpp
  app/preview/paint/lightbox_paint.cpp
  app/preview/pdf/pdf_winrt.cpp
  app/preview/plugins/answers.cpp
  app/preview/testing/media_backend_fake.cpp
  app/preview/testing/pdf_scripted.cpp
  app/program_controls.cpp
  app/searchbox/box/box_edit.cpp
  app/searchbox/box/box_state.cpp
  app/searchbox/box/capsule_edit.cpp
  app/searchbox/box/chain_upkeep.cpp
  app/searchbox/box/frame_services.cpp
  app/searchbox/box/typed_tokens.cpp
  app/searchbox/compile/compile.cpp
  app/searchbox/compile/submit.cpp
  app/searchbox/layout/box_mouse.cpp
  app/searchbox/layout/capsule_strip.cpp
  app/searchbox/layout/window_layout.cpp
  app/searchbox/model/places.cpp
  app/searchbox/modes/apply_mode.cpp
  app/searchbox/modes/chains.cpp
  app/searchbox/modes/mode_dialog.cpp
  app/searchbox/suggest/build.cpp
  app/searchbox/suggest/dropdown.cpp
  app/searchbox/suggest/dropdown_paint.cpp
  app/searchbox/tests/box_fakes.cpp
  app/settings/commands/commands.cpp
  app/shell/guide/guide.cpp
  app/shell/tests/fake_neighbours.cpp
  app/shell/window/main_window.cpp
  app/ui/controls/edit_box_routing_win32.cpp
  app/ui/controls/popup_menu_win32.cpp
  app/ui/controls/toast.cpp
  app/ui/dialogs/ask_dialog_win32.cpp
  app/ui/dialogs/dialog_window_win32.cpp
  app/ui/dialogs/input_dialog_win32.cpp
  app/ui/render/gdiplus/gdi_text.cpp
  app/views/frame/menus.cpp
  app/views/list/columns.cpp
  app/views/paint/cell_painters.cpp
  app/views/tests/aggregate_engine_test.cpp
  app/views/tests/fake_neighbours.cpp
  bench/corpus/corpus_bench.cpp
  engine/api/result_order_c.cpp
  engine/api/result_selection_c.cpp
  engine/api/result_settings_c.cpp
  engine/changes/change_json.cpp
  engine/changes/sync_apply.cpp
  engine/changes/sync_system_win32.cpp
  engine/database/content/file_content.cpp
  engine/database/index_file/index_file.cpp
  engine/database/index_file/index_file_database.cpp
  engine/database/index_file/index_file_load.cpp
  engine/database/index_file/index_file_save.cpp
  engine/database/orders/row_scan.cpp
  engine/foundation/crash/crash_report_win32.cpp
  engine/foundation/json/json_binary.cpp
  engine/foundation/json/json_document.cpp
  engine/foundation/threads/regex.cpp
  engine/indexing/mft/mft_reader.cpp
  engine/indexing/rating/rating.cpp
  engine/indexing/rating/registered_types.cpp
  engine/indexing/tests/ntfs_images_test.cpp
  engine/lua/lua_context.cpp
  engine/lua/lua_result_object_link.cpp
  engine/search/engine.cpp
  engine/search/engine_threads.cpp
  engine/search/query/executor.cpp
  engine/search/query/row_matching.cpp
  engine/sql/aggregates/sql_aggregate_compile.cpp
  engine/sql/aggregates/sql_aggregate_finish.cpp
  engine/sql/aggregates/sql_groupby.cpp
  engine/sql/aggregates/sql_groupby_storage.cpp
  engine/sql/aggregates/sql_groupby_window.cpp
  engine/sql/conditions/sql_time.cpp
  engine/sql/conditions/sql_where.cpp
  engine/sql/run/sql_distinct.cpp
  engine/sql/run/sql_id_pass.cpp
  engine/sql/run/sql_run.cpp
  engine/sql/run/sql_snippets.cpp
  engine/sql/subqueries/sql_cte.cpp
  plugins/agentgate/ops/catalogue.cpp
  plugins/agentgate/ops/entry.cpp
  plugins/agentgate/ops/index_info.cpp
  plugins/agentgate/ops/notices.cpp
  plugins/agentgate/ops/search.cpp
  plugins/agentgate/ops/search_box.cpp
  plugins/agentgate/ops/view.cpp
  plugins/diskatlas/data/folders.cpp
  plugins/diskatlas/evaluation/panel_win32.cpp
  plugins/diskatlas/tests/commands_test.cpp
  plugins/diskatlas/tests/data_test.cpp
  plugins/diskatlas/tests/evaluation_test.cpp
  plugins/diskatlas/tests/view_test.cpp
  plugins/diskatlas/window/navigation_win32.cpp
  plugins/explorerlink/folders.cpp
  plugins/ipccompat/syntax/functions.cpp
  plugins/querysmith/controls/dropdowns.cpp
)
# Files with functions that test doubles (or another plug-in's library, in a
# bench that links two) define as well: an executable links its own
# definition, and the library's file only when it needs another function of
# that file; in a batch, the batch's object would bring the function twice.
# Also the files whose batch would drag such a file in.
set(ZEM_LIBRARY_FILES_REPLACED
  app/base/activity.cpp
  app/config/apply_settings.cpp
  app/config/config_load_save.cpp
  app/links/system_texts_win32.cpp
  app/plainspeech/split/driver.cpp
  app/plainspeech/split/regex_plain.cpp
  app/pluginhost/testing/file_path_none.cpp
  app/preview/media/player.cpp
  app/preview/media/window_player.cpp
  app/preview/model/dispatch.cpp
  app/preview/model/preview_state.cpp
  app/preview/paint/pane_paint.cpp
  app/preview/plugins/panel_host.cpp
  app/core/bridge/engine_busy.cpp
  app/searchbox/box/box_routes.cpp
  app/searchbox/compile/submission.cpp
  app/searchbox/sentence/contains_chips.cpp
  app/core/model/list_services.cpp
  app/windowing/placement.cpp
  engine/indexing/walker/walk_listing.cpp
  app/ui/controls/notice_text.cpp
  app/ui/controls/notices.cpp
  app/ui/controls/popup_menu_loop.cpp
  app/ui/controls/popup_menu_win32.cpp
  app/views/frame/capsule_interaction.cpp
  app/views/frame/capsule_key_walk.cpp
  app/views/frame/capsule_menu.cpp
  app/views/frame/first_paint.cpp
  app/views/frame/hover.cpp
  app/views/frame/sidebar_geometry.cpp
  app/views/frame/sidebar_mouse.cpp
  app/views/frame/sidebar_paint.cpp
  app/views/frame/status_bar.cpp
  app/views/frame/top_bar.cpp
  app/views/paint/list_paint.cpp
  plugins/sidebarkit/extcensus/plugin_win32.cpp
  plugins/sidebarkit/heavydirs/plugin_win32.cpp
  plugins/sidebarkit/landmarks/plugin_win32.cpp
  plugins/sidebarkit/presetbar/plugin.cpp
)
# Targets whose files all compile alone.
set(ZEM_LIBRARY_TARGETS_ALONE
)

# With ZEM_LIBRARY_PCH (tools/test sets it on a CI run) library and program
# code shares one precompiled header of the standard headers its files use
# most (zem_library_pch) instead of parsing them in every unit: about 0.8 s
# of processor time a unit, and the Windows headers as the win32.h headers
# include them (their colliding names undefined), about 1.2 s more: no file
# defines a macro that changes them (UNICODE, NOMINMAX and the version are
# the whole build's). A file still includes what it uses, so it compiles the
# same without. Off elsewhere, as ZEM_TEST_PCH: ccache does not
# keep a compile that reads a precompiled header. A target whose options
# differ from the header's (GCC checks) parses the headers as before.
option(ZEM_LIBRARY_PCH "Library and program code shares one precompiled header" OFF)

# Bench programs (and libraries of their own under bench/) compile at
# ZEM_BENCH_OPTIMIZATION when it is set (tools/test sets -Og on a CI run, which
# builds them but runs only their checks), with a precompiled header of their
# own at the same options (zem_bench_pch).
set(ZEM_BENCH_OPTIMIZATION "" CACHE STRING "Optimization of bench programs (empty: the build type's)")

function(_zem_is_bench target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  if(ZEM_BENCH_OPTIMIZATION AND relative MATCHES "^bench(/|$)")
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

function(_zem_library_pch target)
  get_target_property(sources ${target} SOURCES)
  if(NOT TARGET zem_library_pch OR target MATCHES "^zem_(library|bench)_pch$" OR sources MATCHES "\\.c(;|$)")
    return()  # the header is C++
  endif()
  _zem_is_bench(${target} bench)
  if(bench)
    target_precompile_headers(${target} REUSE_FROM zem_bench_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM zem_library_pch)
  endif()
endfunction()

function(_zem_batch_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(test ${target} ZEM_TEST_EXECUTABLE)
  get_target_property(unity ${target} UNITY_BUILD)
  if(imported OR test)
    return()
  endif()
  _zem_library_pch(${target})
  if(unity OR target IN_LIST ZEM_LIBRARY_TARGETS_ALONE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEM_LIBRARY_UNITY_BATCH})
  get_target_property(binary_dir ${target} BINARY_DIR)
  file(APPEND ${CMAKE_BINARY_DIR}/library-batches.txt "${target}\t${binary_dir}\n")
  zem_target_sources(${target} relatives)
  foreach(relative ${relatives})
    if(relative IN_LIST ZEM_LIBRARY_FILES_ALONE OR relative IN_LIST ZEM_LIBRARY_FILES_REPLACED)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${relative} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# zem_project_targets(<out>): the targets of the project's folders (not of
# the dependencies' sources in tools/deps), folder by folder.
function(_zem_project_targets_in dir out)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  if(relative MATCHES "^(\\.\\.|tools/deps)(/|$)")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(all ${${out}} ${targets})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _zem_project_targets_in(${sub} all)
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
function(zem_project_targets out)
  set(all "")
  _zem_project_targets_in(${PROJECT_SOURCE_DIR} all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zem_target_sources(<target> <out>): the target's source files as paths
# relative to the project (generator expressions left out).
function(zem_target_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(relatives "")
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE full)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${full})
    list(APPEND relatives ${relative})
  endforeach()
  set(${out} ${relatives} PARENT_SCOPE)
endfunction()

# zem_batch_project(): called once, after every folder has defined its targets.
function(zem_batch_project)
  file(WRITE ${CMAKE_BINARY_DIR}/library-batches.txt "")
  zem_project_targets(targets)
  if(ZEM_BENCH_OPTIMIZATION)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      _zem_is_bench(${target} bench)
      if(bench AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        target_compile_options(${target} PRIVATE ${ZEM_BENCH_OPTIMIZATION})
        if(type STREQUAL "EXECUTABLE")
          target_link_libraries(${target} PRIVATE zem_crt_inline)
        endif()
      endif()
    endforeach()
  endif()
  if(ZEM_LIBRARY_PCH)
    set(headers
      <algorithm> <atomic> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <cwchar> <functional> <map>
      <memory> <mutex> <optional> <string> <string_view> <thread> <unordered_map> <utility> <vector>
      ${PROJECT_SOURCE_DIR}/engine/foundation/win32.h)
    file(WRITE ${CMAKE_BINARY_DIR}/zem_library_pch.cpp "// The precompiled header's own unit.\n")
    add_library(zem_library_pch OBJECT ${CMAKE_BINARY_DIR}/zem_library_pch.cpp)
    target_precompile_headers(zem_library_pch PRIVATE ${headers})
    if(ZEM_BENCH_OPTIMIZATION)
      add_library(zem_bench_pch OBJECT ${CMAKE_BINARY_DIR}/zem_library_pch.cpp)
      target_compile_options(zem_bench_pch PRIVATE ${ZEM_BENCH_OPTIMIZATION})
      target_precompile_headers(zem_bench_pch PRIVATE ${headers})
    endif()
  endif()
  if(ZEM_LIBRARY_UNITY_BATCH)
    foreach(target ${targets})
      _zem_batch_target(${target})
    endforeach()
  endif()
endfunction()
