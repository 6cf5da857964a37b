# The C host of the Lua functions on the fixture drive X:: its own functions
# (for every state and for one result) called from a filter, a program and a
# Lua stage that orders the ids by an output column.
zem_add_c_host(engine_api_lua_host lua_host.c engine.api.CHostRunsLuaWithItsFunctions ON_DRIVES)
