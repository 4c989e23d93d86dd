#!/bin/sh
# Instructions executed inside DoFormat by layout_bench, counted by callgrind, for two builds of
# the library side by side: the same sequence of formats against each, so the comparison does
# not depend on the machine's load. Pinned to one core, so the layout runs on one thread.
# Collection toggles on DoFormat's entry and exit (layout_bench's bare data never enters it
# again from inside, as no scroll bar changes its client).
#
#   bench/layout_instructions.sh OLD_LAYOUT_BENCH NEW_LAYOUT_BENCH [SIZES] [FUNCTIONS]
#
# SIZES is a comma list of paragraph counts (default 1000,10000); FUNCTIONS how many functions
# of the largest differences to list per size (default 12). Prints per size the total of both
# and the change, then the functions (self instructions) whose counts differ most.
set -eu
old=${1:?old layout_bench}
new=${2:?new layout_bench}
sizes=${3:-1000,10000}
top=${4:-12}
core=${CORE:-$(($(nproc) - 1))}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen

# Self instructions per function of one callgrind output: "count<TAB>name".
selfcounts() {
  callgrind_annotate --threshold=100 "$1" 2>/dev/null |
    sed -n -e 's/^ *\([0-9,][0-9,]*\) ([ 0-9.]*%)  *PROGRAM TOTALS.*/\1\tPROGRAM/p' \
      -e 's/^ *\([0-9,][0-9,]*\) ([ 0-9.]*%)  *[^ :]*:\(.*\) \[[^]]*\]$/\1\t\2/p' |
    awk -F '\t' '{ gsub(",", "", $1); print $1 "\t" $2 }'
}

for n in $(echo "$sizes" | tr , ' '); do
  for side in old new; do
    eval bin=\$$side
    taskset -c "$core" valgrind --tool=callgrind \
      --toggle-collect='kd::TCustomKDFormattedData::DoFormat(bool, bool, bool, kd::TCanvas*, int)' \
      --callgrind-out-file="$dir/$side.$n" "$bin" --sizes "$n" >/dev/null 2>&1
    selfcounts "$dir/$side.$n" >"$dir/$side.$n.txt"
  done
  awk -F '\t' -v n="$n" -v top="$top" '
    FNR == NR { o[$2] = $1; next }
    { w[$2] = $1 }
    END {
      to = o["PROGRAM"]; tn = w["PROGRAM"]
      printf "N=%d  DoFormat instructions: old %.4f G  new %.4f G  change %+.2f%%\n",
             n, to / 1e9, tn / 1e9, 100 * (tn - to) / to
      for (k in o) if (!(k in w)) w[k] = 0
      for (k in w) if (!(k in o)) o[k] = 0
      for (k in w) if (k != "PROGRAM") {
        d = w[k] - o[k]; a = d < 0 ? -d : d
        printf "%d\t%d\t%d\t%d\t%s\n", a, o[k], w[k], d, k
      }
    }' "$dir/old.$n.txt" "$dir/new.$n.txt" >"$dir/diff.$n"
  head -1 "$dir/diff.$n"
  tail -n +2 "$dir/diff.$n" | sort -t "$(printf '\t')" -k1,1nr | head -n "$top" |
    awk -F '\t' '{ printf "  %14d %14d %+8.1f%%  %s\n", $2, $3, $2 ? 100 * $4 / $2 : 100, $5 }'
done
