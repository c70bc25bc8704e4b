#ifndef PROCESS_H
#define PROCESS_H

// This process's readings and limits for the tests, the benchmarks, the soak programs and
// the benchmarks' peer: a monotonic clock, the CPU time used, the peak memory, and as many
// open files as the system allows.
#include <QtGlobal>

#include <ctime>
#include <sys/resource.h>

namespace process {

inline qint64 monotonicNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// User and system time of every thread of this process, in seconds.
inline double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The peak resident set size so far, in MB.
inline double peakRssMB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KB on Linux
}

inline void raiseOpenFilesLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace process

#endif // PROCESS_H
