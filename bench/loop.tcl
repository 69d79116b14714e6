# The loop of bench_script in Tcl: 300,000 rounds of arithmetic on three
# variables. "proc" runs it inside a procedure, as a Tcl programmer writes
# it; "top" (the default) runs it at the top level of the script. Prints the
# loop's own time in microseconds, then the two results.
proc loop {} {
    set i 0
    set s 0
    set k 0
    while {$i < 300000} {
        set s [expr {($s + $i * 3) & 0xFFFFFFFF}]
        set k [expr {$k ^ $i}]
        incr i
    }
    return [list $s $k]
}

if {[lindex $argv 0] eq "proc"} {
    set t0 [clock microseconds]
    lassign [loop] s k
    set t1 [clock microseconds]
} else {
    set t0 [clock microseconds]
    set i 0
    set s 0
    set k 0
    while {$i < 300000} {
        set s [expr {($s + $i * 3) & 0xFFFFFFFF}]
        set k [expr {$k ^ $i}]
        incr i
    }
    set t1 [clock microseconds]
}
puts "[expr {$t1 - $t0}] $s $k"
