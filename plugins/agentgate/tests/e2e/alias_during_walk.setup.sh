# alias_during_walk's fixture (sourced by run.sh): Y: as a network drive, a
# copy of its own with a bulk of folders, so that every load walks it again
# aside for a few seconds. The type is set before the case's wineserver reads
# it; run.sh sets it back (ag_y_type) when the case ends.
ag_y_type=network
cp -r "$(readlink "$WINEPREFIX/dosdevices/y:")" "$dir/y"
python3 - "$dir/y/bulk" "${AG_Y_BULK:-8000}" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    d = os.path.join(root, "b%02d" % (i % 50), "d%05d" % i)
    os.makedirs(d)
    for j in range(4):
        open(os.path.join(d, "f%d.bin" % j), "wb").close()
PY
ln -sfn "$dir/y" "$WINEPREFIX/dosdevices/y:"
DISPLAY= zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d "$ag_y_type" /f >/dev/null 2>&1
zem_wineserver -w 2>/dev/null || true
