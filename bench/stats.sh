# Figures of several runs, one value per line on standard input. Sourced by
# the bench scripts.

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# "min median max" of one value per line, each scaled by SCALE and printed
# with FORMAT.
spread() {  # scale format
    sort -g | awk -v k="$1" -v f="$2" '{a[NR]=$1 * k}
        END {m = (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf f " " f " " f, a[1], m, a[NR]}'
}

ratio() { awk -v z="$1" -v n="$2" 'BEGIN {printf "%.2f", z / n}'; }
