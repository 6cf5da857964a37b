# The C host of one result on the fixture drive X:: search events in order,
# ids, names and sizes, a waiting query from a second thread, and an SQL
# search read through the JSON page and the cell readers.
zem_add_c_host(engine_results_c_host ${CMAKE_CURRENT_LIST_DIR}/result_host.c
               engine.api.CHostSearchesWithOneResult ON_DRIVES)
