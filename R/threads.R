# How many threads the path searches of one analysis may use.  The default
# is the number of cores this process may run on (its CPU affinity and its
# cgroup's CPU quota, not the machine's count), capped by OMP_THREAD_LIMIT,
# OMP_NUM_THREADS, the option quarnel.threads and the environment variable
# QUARNEL_THREADS, and at most 2 under R CMD check.  verbose = TRUE says
# each limit and which one gave the count.
quarnel_threads <- function(verbose = FALSE) {
  check_flag(verbose, "verbose")
  limits <- thread_limits()
  n <- as.integer(max(1, min(limits, na.rm = TRUE)))
  if (verbose) message(paste(thread_report(limits, n), collapse = "\n"))
  n
}

# Every limit of the thread count, in the order they are reported: the
# usable cores first, then each cap that is set (NA where it is not).
thread_limits <- function() {
  cap <- function(text) {
    k <- suppressWarnings(as.numeric(text))
    if (length(k) == 1L && !is.na(k) && k >= 1) floor(k) else NA_real_
  }
  c(cores = usable_cores(),
    OMP_THREAD_LIMIT = cap(Sys.getenv("OMP_THREAD_LIMIT")),
    OMP_NUM_THREADS = cap(Sys.getenv("OMP_NUM_THREADS")),
    quarnel.threads = cap(as.character(getOption("quarnel.threads", ""))),
    QUARNEL_THREADS = cap(Sys.getenv("QUARNEL_THREADS")),
    check = if (under_check()) 2 else NA_real_)
}

# The lines of quarnel_threads(verbose = TRUE): each limit as it was read,
# then the count and the first limit that gives it.
thread_report <- function(limits, n) {
  labels <- c(cores = "cores this process may use",
              OMP_THREAD_LIMIT = "environment variable OMP_THREAD_LIMIT",
              OMP_NUM_THREADS = "environment variable OMP_NUM_THREADS",
              quarnel.threads = "option quarnel.threads",
              QUARNEL_THREADS = "environment variable QUARNEL_THREADS",
              check = "R CMD check (_R_CHECK_LIMIT_CORES_ or _R_CHECK_PACKAGE_NAME_)")
  affinity <- affinity_cores()
  quota <- cgroup_cores()
  cores <- sprintf("%s (CPU affinity %s, cgroup CPU quota %s, parallel::detectCores() %s)",
                   format(limits[["cores"]]),
                   if (is.na(affinity)) "unknown" else format(affinity),
                   if (is.na(quota)) "none" else format(quota),
                   format(parallel::detectCores(logical = TRUE)))
  values <- c(cores, vapply(limits[-1L], function(v) if (is.na(v)) "not set" else format(v), ""))
  values[length(values)] <- if (is.na(limits[["check"]])) "not running" else "at most 2"
  by <- names(limits)[which(limits == n)[1L]]
  c(sprintf("  %s: %s", labels[names(limits)], values),
    sprintf("quarnel uses %d %s, limited by the %s", n, if (n == 1L) "thread" else "threads",
            if (is.na(by)) "floor of 1" else labels[[by]]))
}

# R CMD check limits a package to 2 cores (as --as-cran asks).
under_check <- function() {
  limit <- Sys.getenv("_R_CHECK_LIMIT_CORES_", "")
  (nzchar(limit) && !identical(tolower(limit), "false")) ||
    nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_", ""))
}

# The cores this process may use: the CPUs of its affinity mask, capped by
# a cgroup CPU quota; the machine's count where neither can be read.
usable_cores <- function() {
  n <- affinity_cores()
  if (is.na(n)) n <- parallel::detectCores(logical = TRUE)
  if (is.na(n) || n < 1) n <- 1
  quota <- cgroup_cores()
  if (!is.na(quota)) n <- min(n, quota)
  n
}

# Linux: the count of "Cpus_allowed_list" in /proc/self/status (what
# sched_getaffinity reports), e.g. "0-3,8-11" is 8.
affinity_cores <- function() {
  status <- tryCatch(readLines("/proc/self/status", warn = FALSE), error = function(e) NULL,
                     warning = function(w) NULL)
  line <- grep("^Cpus_allowed_list:", status, value = TRUE)
  if (length(line) != 1L) return(NA_real_)
  count_cpu_list(sub("^Cpus_allowed_list:", "", line))
}

# The CPUs of a list such as "0-3,8-11"; NA when it is not one.
count_cpu_list <- function(text) {
  ranges <- strsplit(trimws(text), ",", fixed = TRUE)[[1]]
  if (length(ranges) == 0L || !all(grepl("^[0-9]+(-[0-9]+)?$", ranges))) return(NA_real_)
  ends <- lapply(strsplit(ranges, "-", fixed = TRUE), as.numeric)
  sizes <- vapply(ends, function(r) if (length(r) == 2L) r[2] - r[1] + 1 else 1, 0)
  if (any(sizes < 1)) return(NA_real_)
  sum(sizes)
}

# Whole cores, rounded up, of a CPU quota and period in microseconds; NA
# for no quota ("max", -1) or text that is not one.
quota_cores <- function(quota, period) {
  quota <- suppressWarnings(as.numeric(quota))
  period <- suppressWarnings(as.numeric(period))
  if (length(quota) != 1L || length(period) != 1L || is.na(quota) || is.na(period) ||
      quota <= 0 || period <= 0)
    return(NA_real_)
  max(1, ceiling(quota / period))
}

# A cgroup's CPU quota in whole cores, rounded up: cgroup v2's cpu.max
# ("200000 100000"; "max" for none) or v1's cfs quota and period.
cgroup_cores <- function() {
  read_first <- function(path) {
    if (!file.exists(path)) return(NULL)
    tryCatch(readLines(path, n = 1L, warn = FALSE), error = function(e) NULL,
             warning = function(w) NULL)
  }
  v2 <- read_first("/sys/fs/cgroup/cpu.max")
  if (length(v2) == 1L) {
    parts <- strsplit(trimws(v2), "[[:space:]]+")[[1]]
    return(quota_cores(parts[1], parts[2]))
  }
  quota_cores(read_first("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"),
              read_first("/sys/fs/cgroup/cpu/cpu.cfs_period_us"))
}

# The threads argument of quarnel() and quarnel_files().
check_threads <- function(threads) check_whole(threads, "threads", lower = 1)

# Hands the thread count to the native side; returns the count it replaces,
# so that a caller restores it when its analysis ends.
set_native_threads <- function(threads)
  invisible(.Call("quarnel_set_threads", threads, PACKAGE = "quarnel"))
