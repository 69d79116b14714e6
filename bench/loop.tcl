# The loop of bench_script in Tcl: 100,000 rounds of arithmetic on two
# variables, written as a script file would be. Prints the loop's own time
# in microseconds and the final sum.
set i 0
set s 0
set t0 [clock microseconds]
while {$i < 100000} {
    set s [expr {($s + $i * 3) & 0xFFFFFFFF}]
    incr i
}
set t1 [clock microseconds]
puts "[expr {$t1 - $t0}] $s"
