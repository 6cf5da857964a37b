# confirm_wait's fixture on W: (sourced by run.sh): the helper posing as a
# program and a file to delete.
mkdir -p "$content/tools" "$content/gone"
cp "$dir/e2e_helper.exe" "$content/tools/x.exe"
printf 'keep me\n' >"$content/gone/a.txt"
