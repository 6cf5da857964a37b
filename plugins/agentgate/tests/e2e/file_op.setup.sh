# file_op's fixture on W: (sourced by run.sh): the allowed folders W:\ops\work
# and W:\ops\to, a neighbour W:\ops\workshop and W:\ops\secret outside them,
# and Unix links inside W:\ops\work (Wine makes no junctions) to the secret
# folder, to a secret file and to a folder outside every drive.
ops="$content/ops"
rm -rf "$dir.outside"
mkdir -p "$ops/work/sub" "$ops/to" "$ops/workshop" "$ops/secret" "$dir.outside"
for f in a b keep del1 del2 mcp sel; do printf '%s\n' "$f" >"$ops/work/$f.txt"; done
printf 'shop\n' >"$ops/workshop/a.txt"
printf 'secret\n' >"$ops/secret/s.txt"
printf 'outside\n' >"$dir.outside/o.txt"
ln -s ../secret "$ops/work/link"
ln -s ../secret/s.txt "$ops/work/filelink.txt"
ln -s "$dir.outside" "$ops/work/outside"
