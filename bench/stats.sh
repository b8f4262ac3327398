# Taking figures of several runs, and reading them (one value per line on
# standard input). Sourced by the bench scripts.

# Runs two measuring commands RUNS times each, in pairs, each going first in
# every other pair, so that a machine speeding up or slowing down during the
# runs favours neither. The caller's `settle` runs before each run, AFTER_A
# (if given) after each run of the first command. The outputs are appended
# to the arrays named A_OUT and B_OUT.
alternate() {  # runs a-command b-command a-out b-out [after-a]
    local runs=$1 acmd=$2 bcmd=$3 after=${6:-:} i
    local -n aout=$4 bout=$5
    for i in $(seq "$runs"); do
        if ((i % 2)); then
            settle; aout+=("$(eval "$acmd")"); eval "$after"
            settle; bout+=("$(eval "$bcmd")")
        else
            settle; bout+=("$(eval "$bcmd")")
            settle; aout+=("$(eval "$acmd")"); eval "$after"
        fi
    done
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# "min median max" of one value per line, each scaled by SCALE and printed
# with FORMAT.
spread() {  # scale format
    sort -g | awk -v k="$1" -v f="$2" '{a[NR]=$1 * k}
        END {m = (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf f " " f " " f, a[1], m, a[NR]}'
}

ratio() { awk -v z="$1" -v n="$2" 'BEGIN {printf "%.2f", z / n}'; }
