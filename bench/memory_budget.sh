#!/usr/bin/env bash
# Peak memory and time of the batch runner on inputs whose tables are wide or tall for their size: segments of
# 50,000 one-byte elements (a table of 50,000 columns) and the same values in segments of 50 elements, to CSV,
# with -repeats and to XML, on every core and on one (taskset -c 0). Each input must stay under BUDGET times its
# size in peak resident memory, and the time of each size must grow at most as the sizes do (linear, with 30 %
# to spare for a busy machine). Exits with 1 when a budget is not met.
#
#   bench/memory_budget.sh [BUILD] [megabytes...]   (default: build, 48 190)
#
# Works in a temporary folder with per-user folders of its own (HOME), removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(48 190)
budget=3.0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

failed=0
printf '%-22s %-9s %-6s %8s %9s %9s %8s\n' input switch cores MB seconds 'peak MB' peak/in
for shape in widesegments narrowsegments; do
    # A per-user folder for each shape: both have one identity, and the wide one's map of 50,000 fields would
    # give the narrow one's table as many columns.
    export HOME="$work/home-$shape"
    mkdir -p "$HOME"
    "$build/storage/ParvolinProvision" >/dev/null
    declare -A seconds=()
    for size in "${sizes[@]}"; do
        input="$work/$shape-$size.edi"
        "$build/bench/generate_hostile" "$shape" "$size" "$input" >/dev/null
        bytes=$(stat -c %s "$input")
        for switch in -csv -repeats -xml; do
            for cores in all one; do
                args=(-input="$input" -output="$work/out")
                [ "$switch" = -csv ] || args+=("$switch")
                pin=()
                [ "$cores" = all ] || pin=(taskset -c 0)
                "${pin[@]}" /usr/bin/time -f '%e %M' -o "$work/time" "$build/batch/ParvolinBatch" "${args[@]}" >/dev/null
                read -r s kb <"$work/time"
                ratio=$(awk -v kb="$kb" -v b="$bytes" 'BEGIN { printf "%.2f", kb * 1024 / b }')
                printf '%-22s %-9s %-6s %8.1f %9s %9.1f %7sx\n' "$shape-$size" "$switch" "$cores" \
                    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$s" "$(awk -v kb="$kb" 'BEGIN { print kb / 1024 }')" "$ratio"
                if awk -v r="$ratio" -v m="$budget" 'BEGIN { exit !(r >= m) }'; then
                    echo "  not met: peak memory $ratio x the input, budget $budget x"
                    failed=1
                fi
                seconds["$switch-$cores-$size"]=$s
                rm -f "$work/out"
            done
        done
        rm -f "$input"
    done
    # Linear time: each size's time within 1.3 times the sizes' ratio of the time of the size before it.
    for ((i = 1; i < ${#sizes[@]}; ++i)); do
        small=${sizes[i - 1]} large=${sizes[i]}
        for key in -csv-all -repeats-all -xml-all; do
            t0=${seconds["${key%-all}-all-$small"]} t1=${seconds["${key%-all}-all-$large"]}
            if awk -v a="$t0" -v b="$t1" -v s="$small" -v l="$large" 'BEGIN { exit !(b > 1.3 * a * l / s && b > 1) }'; then
                echo "  not met: $shape ${key%-all} takes ${t1}s at $large MB against ${t0}s at $small MB"
                failed=1
            fi
        done
    done
    unset seconds
done
exit $failed
