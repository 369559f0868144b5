#pragma once

// Figures of the running process from /proc, for the benchmarks.
class ProcessFigures {
public:
    // Wall time since the kernel started this process, in milliseconds; the kernel counts in 10 ms ticks.
    static double millisecondsSinceProcessStart();
    // VmHWM: the highest resident set size so far, in megabytes (1024 * 1024 bytes); 0 when unreadable.
    static double peakResidentMegabytes();
    // VmRSS: the resident set size now, in megabytes; 0 when unreadable.
    static double residentMegabytes();
};
