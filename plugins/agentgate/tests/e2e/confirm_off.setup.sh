# confirm_off's fixture on W: (sourced by run.sh): deskprobe posing as a
# program, and files to delete and a place to make a folder in W:\ops.
mkdir -p "$content/tools" "$content/ops"
cp "$dir/deskprobe.exe" "$content/tools/x.exe"
printf 'gone\n' >"$content/ops/old.txt"
