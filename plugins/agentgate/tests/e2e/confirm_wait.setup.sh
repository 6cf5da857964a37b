# confirm_wait's fixture on W: (sourced by run.sh): deskprobe posing as a
# program and a file to delete.
mkdir -p "$content/tools" "$content/gone"
cp "$dir/deskprobe.exe" "$content/tools/x.exe"
printf 'keep me\n' >"$content/gone/a.txt"
