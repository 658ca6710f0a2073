# Plots the lateness of every frame of the long replay, as programs_bench wrote
# it to lateness.csv:
#   gnuplot -e "input='lateness.csv'; output='lateness.png'" lateness.gp
set terminal pngcairo size 1000,420 font ",10"
set output output
set datafile separator ","
set key below horizontal
set grid
set title "daplow: lateness of each frame against the 20 ms grid (kernel receive times, 127.0.0.1)"
set xlabel "frame number (one every 20 ms)"
set ylabel "lateness (ms)"
set yrange [-1:*]
set format x "%.0f"
# The mean of each 1500 frames (30 s) shows a drift that the spread of single frames hides.
plot input using 1:2 skip 1 with points pointtype 7 pointsize 0.15 linecolor rgb "#1f5fa0" title "frame", \
     input using (floor($1 / 1500) * 1500 + 750):2 skip 1 smooth unique with linespoints \
         pointtype 7 pointsize 0.6 linewidth 2 linecolor rgb "#e08000" title "mean of each 30 s", \
     0 with lines linewidth 2 linecolor rgb "#b03030" title "due time (ideal)"
