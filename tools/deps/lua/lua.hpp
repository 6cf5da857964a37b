// Lua headers for C++ users. This Lua is compiled as C++, so its symbols
// have C++ linkage: never wrap these headers in extern "C".
#pragma once
#include "lua.h"
#include "lualib.h"
#include "lauxlib.h"
