# Imported targets for the third-party libraries that tools/setup cross-builds
# into ZEM_DEPS_PREFIX. Only the prefix's include folder is ever added as an
# include path (never /usr/include).
#
#   zem::pcre2_8 zem::pcre2_16  PCRE2 with JIT (users pick PCRE2_CODE_UNIT_WIDTH)
#   zem::tbb zem::tbbmalloc     oneTBB, static
#   zem::lua                    Lua compiled as C++: include "lua.hpp" (it has
#                               no extern "C"), errors are C++ exceptions
#   zem::pg_query               libpg_query (PostgreSQL 17 parser, JSON trees)
#   zem::md4c zem::md4c_html    md4c parser and its HTML renderer
#   zem::httplib                cpp-httplib, the full single header
#   zem::picojson               picojson with 64-bit integers

set(ZEM_DEPS_PREFIX "${ZEM_DEPS_PREFIX}" CACHE PATH "Prefix holding the cross-built dependencies (printed by tools/setup)")

if(NOT ZEM_DEPS_PREFIX OR NOT EXISTS "${ZEM_DEPS_PREFIX}/.complete")
  message(FATAL_ERROR
    "ZEM_DEPS_PREFIX='${ZEM_DEPS_PREFIX}' is not a complete dependency prefix: "
    "run tools/setup (as root) and pass its output, e.g. -DZEM_DEPS_PREFIX=$(tools/setup)")
endif()

set(_zem_inc "${ZEM_DEPS_PREFIX}/include")
set(_zem_lib "${ZEM_DEPS_PREFIX}/lib")

# _zem_deps_static(<target> <archive> [compile definitions...])
function(_zem_deps_static target archive)
  if(NOT EXISTS "${_zem_lib}/${archive}")
    message(FATAL_ERROR "${_zem_lib}/${archive} is missing: run tools/setup")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${_zem_lib}/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${_zem_inc}"
    INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
endfunction()

_zem_deps_static(zem::pcre2_8 libpcre2-8.a PCRE2_STATIC)
_zem_deps_static(zem::pcre2_16 libpcre2-16.a PCRE2_STATIC)
_zem_deps_static(zem::lua liblua.a)
_zem_deps_static(zem::pg_query libpg_query.a)
_zem_deps_static(zem::md4c libmd4c.a)
_zem_deps_static(zem::md4c_html libmd4c-html.a)
set_target_properties(zem::md4c_html PROPERTIES INTERFACE_LINK_LIBRARIES zem::md4c)

# oneTBB: its own CMake package (Threads first, as TBBConfig expects it).
# The prefix lies outside the MinGW find root, hence NO_CMAKE_FIND_ROOT_PATH.
# TBB_DIR is forced: a cached one would keep pointing at an older prefix.
find_package(Threads REQUIRED)
set(TBB_DIR "${_zem_lib}/cmake/TBB" CACHE PATH "oneTBB package in ZEM_DEPS_PREFIX" FORCE)
find_package(TBB 2021.8 CONFIG REQUIRED
  PATHS "${_zem_lib}/cmake/TBB" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set_target_properties(TBB::tbb TBB::tbbmalloc PROPERTIES IMPORTED_GLOBAL TRUE)
# Its idle workers sleep on an address (WaitOnAddress), not on an event.
set_property(TARGET TBB::tbb APPEND PROPERTY INTERFACE_LINK_LIBRARIES synchronization)
add_library(zem::tbb INTERFACE IMPORTED GLOBAL)
set_target_properties(zem::tbb PROPERTIES INTERFACE_LINK_LIBRARIES TBB::tbb)
add_library(zem::tbbmalloc INTERFACE IMPORTED GLOBAL)
set_target_properties(zem::tbbmalloc PROPERTIES INTERFACE_LINK_LIBRARIES TBB::tbbmalloc)

# Header-only libraries.
add_library(zem::httplib INTERFACE IMPORTED GLOBAL)
set_target_properties(zem::httplib PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_zem_inc}"
  INTERFACE_LINK_LIBRARIES ws2_32) # no TLS support: crypt32 is not needed
add_library(zem::picojson INTERFACE IMPORTED GLOBAL)
set_target_properties(zem::picojson PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_zem_inc}"
  INTERFACE_COMPILE_DEFINITIONS PICOJSON_USE_INT64)

foreach(_zem_header httplib.h picojson.h lua.hpp pg_query.h md4c.h pcre2.h)
  if(NOT EXISTS "${_zem_inc}/${_zem_header}")
    message(FATAL_ERROR "${_zem_inc}/${_zem_header} is missing: run tools/setup")
  endif()
endforeach()
unset(_zem_header)
message(STATUS "Dependencies: ${ZEM_DEPS_PREFIX}")
