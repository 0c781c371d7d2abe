\name{quarnel_threads}
\alias{quarnel_threads}
\title{The number of threads an analysis uses by default}
\description{
The default of the \code{threads} argument of \code{\link{quarnel}} and
\code{\link{quarnel_files}}: the number of cores this process may run on,
capped by the settings that limit threads.
}
\usage{
quarnel_threads(verbose = FALSE)
}
\arguments{
\item{verbose}{\code{TRUE} or \code{FALSE}: whether to report, as a
message, each limit as it was read and the one that gives the count.}
}
\details{
The count starts from the CPUs the process may run on (on Linux its CPU
affinity, as \code{sched_getaffinity} reports it, and the CPU quota of its
cgroup, rounded up to whole cores), not from the number of cores of the
machine; where neither can be read, \code{parallel::detectCores()} is used.
It is then capped by each of the environment variables
\env{OMP_THREAD_LIMIT}, \env{OMP_NUM_THREADS} and \env{QUARNEL_THREADS}
and the option \code{quarnel.threads} that holds a number of at least 1,
and at 2 when the environment variable \env{_R_CHECK_LIMIT_CORES_} is set
to anything but \code{false}, or \env{_R_CHECK_PACKAGE_NAME_} is set, as
they are under \command{R CMD check}.

Each call of \code{\link{quarnel}} hands its \code{threads} to the native
analysis for that call only and restores the count it found afterwards, also
when the call fails or is interrupted.

Only the path searches of clusters of 256 pixels or more run on several
threads: a large cluster has its sources shared out over the threads, and
smaller clusters are searched side by side, one whole cluster per thread.
The threads are started once per process and wait without using a core
between calls. The result, and the order of the cracks, is the same for
every number of threads.
}
\value{
A single integer of at least 1.
}
\seealso{
\code{\link{quarnel}}, \code{\link{quarnel_files}}.
}
\examples{
quarnel_threads()
quarnel_threads(verbose = TRUE)
old <- options(quarnel.threads = 1)
quarnel_threads()
options(old)
}
