# The chart of docs/DEVELOPING.md: start-up to visually complete (median, whiskers from min
# to max) and resident memory, one bar per program. tools/bench.sh sets
# datafile and outfile.
set terminal pngcairo size 1100,460 font "IPAPGothic,10" noenhanced
set output outfile
set multiplot layout 1,2
set style fill solid 0.8 border -1
set boxwidth 0.6
set grid ytics
set key off
set xtics rotate by -35 nomirror
set yrange [0:*]
set offsets 0, 0, graph 0.08, 0

set title "Start-up: exec to visually complete, ms (median, min to max)"
plot datafile using 0:2:6:xtic(1) with boxes lc rgb variable, \
     '' using 0:3:(0):($4-$3) with vectors nohead lc rgb "#202020", \
     '' using 0:4:(sprintf("%.0f", $2)) with labels offset 0,0.8

set title "Resident memory once settled, VmRSS in MB"
plot datafile using 0:5:6:xtic(1) with boxes lc rgb variable, \
     '' using 0:5:(sprintf("%.0f", $5)) with labels offset 0,0.8

unset multiplot
