# alias_during_walk's fixture (sourced by run.sh): Y: as a network drive, a
# copy of its own with a bulk of folders, so that every load walks it again
# aside for a few seconds. The type is set before the case's wineserver reads
# it; run.sh sets it back (ag_y_type) when the case ends.
ag_y_type=network
zem_e2e_walked_y "$dir" "$ag_y_type" "${AG_Y_BULK:-8000}"
