# Timings on several thread counts, interleaved: each round runs 1 thread
# and then every other count (1, 4, 8, all, 1, 4, 8, all, ...), so that a
# change in the machine's load hits every count alike.  A count's figure is
# the median over the rounds of its time divided by the same round's
# one-thread time, printed with its range and the load average beside it.
# Sourced by bench/run.R.
#
# Every timed call runs under an elapsed-time limit (the analysis notices
# R's time limit where it polls for interrupts), so that a slow case ends
# with "over budget" instead of stalling the run, and a case stops starting
# new rounds once its budget is spent.
#
# Targets: no case and no count slower than one thread (median ratio at
# most 1.05); on the large clusters 8 threads at least 5 times one thread
# and all threads at least 0.5 per thread.  The efficiency targets count
# only while the load average stays below half the cores; above, the table
# says "unmet under load".

load_now <- function() {
  as.numeric(tryCatch(strsplit(readLines("/proc/loadavg"), " ")[[1]][1], error = function(e) NA))
}

is_time_limit_error <- function(e) {
  grepl("reached (session )?(elapsed|CPU) time limit", conditionMessage(e))
}

# f() timed under an elapsed-time limit of `limit` seconds.  Returns
# list(s, over, value): over = TRUE (s = NA) when the limit stopped it.
timed_call <- function(f, limit) {
  gc()
  if (!is.finite(limit) || limit <= 0) limit <- Inf
  on.exit(setTimeLimit(cpu = Inf, elapsed = Inf, transient = FALSE), add = TRUE)
  value <- NULL
  start <- proc.time()[[3]]
  over <- tryCatch({
    setTimeLimit(elapsed = limit, transient = TRUE)
    value <- f()
    setTimeLimit(cpu = Inf, elapsed = Inf, transient = FALSE)
    FALSE
  }, error = function(e) {
    setTimeLimit(cpu = Inf, elapsed = Inf, transient = FALSE)
    if (is_time_limit_error(e)) TRUE else stop(e)
  })
  list(s = if (over) NA_real_ else proc.time()[[3]] - start, over = over, value = value)
}

# Interleaved rounds of f(k) over `counts`, at most `rounds` of them: a
# round starts only while the case's `budget` (seconds) leaves room for
# one more like the last, each call stops at `limit` seconds, and a count
# that went over its limit is not run again.  `same(a, b)` compares each
# count's result with the first one's; a difference ends the run.
# With descending = TRUE each round runs the counts from the most threads
# down, and a count that goes over its limit leaves the fewer counts out
# (not_run).  Returns the times, the load averages at the start of each
# call, the counts that went over and the rounds made.
interleaved_rounds <- function(f, counts, rounds, budget, limit, same = identical,
                               descending = FALSE) {
  times <- loads <- matrix(NA_real_, rounds, length(counts))
  over <- not_run <- logical(length(counts))
  order <- if (descending) rev(seq_along(counts)) else seq_along(counts)
  first <- NULL
  start <- proc.time()[[3]]
  last_round <- 0
  done <- 0L
  for (r in seq_len(rounds)) {
    spent <- proc.time()[[3]] - start
    if (r > 1L && spent + last_round > budget) break
    round_start <- proc.time()[[3]]
    for (j in order) {
      if (over[j]) next
      loads[r, j] <- load_now()
      got <- timed_call(function() f(counts[j]), limit)
      if (got$over) {
        over[j] <- TRUE
        # fewer threads would only take longer
        if (descending) not_run[seq_along(counts) < j & !over] <- TRUE
        over[not_run] <- TRUE
        next
      }
      times[r, j] <- got$s
      if (is.null(first)) first <- got$value
      else if (!same(got$value, first))
        stop("the result on ", counts[j], " threads differs from the first count's")
    }
    done <- r
    last_round <- proc.time()[[3]] - round_start
    if (all(over)) break
  }
  list(times = times[seq_len(max(done, 1L)), , drop = FALSE],
       loads = loads[seq_len(max(done, 1L)), , drop = FALSE],
       over = over, not_run = not_run, rounds = done, counts = counts, limit = limit,
       first = first)
}

# The analysis's own results (clusters, paths, lengths), without the
# attributes that carry the call.
same_result <- function(a, b) identical(unclass(a)[1:3], unclass(b)[1:3])

fmt_s <- function(x, d = 3) ifelse(is.na(x), "-", formatC(x, format = "f", digits = d, big.mark = ","))

# The verdicts of count k against one thread.  speedup is the median of
# the rounds' one-thread time over k's; a one-thread call that went over its
# limit gives a lower bound (at_least = TRUE).
thread_verdicts <- function(large, k, speedup, load, cores, at_least = FALSE) {
  if (k == 1L || is.na(speedup)) return(c(no_slower = "-", efficiency = "-"))
  ratio <- 1 / speedup
  slower <- if (ratio <= 1.05) "met"
            else if (at_least) "over budget"
            else sprintf("MISSED: ratio %.2f > 1.05", ratio)
  eff <- "-"
  if (large && k >= 8L) {
    want <- if (k == 8L) 5 else 0.5 * k
    eff <- if (speedup >= want) sprintf("met: %s%.2fx >= %.1fx", if (at_least) ">= " else "", speedup, want)
           else if (!is.na(load) && load >= cores / 2) "unmet under load"
           else if (at_least) "over budget"
           else sprintf("missed: %.2fx of %.1fx", speedup, want)
  }
  c(no_slower = slower, efficiency = eff)
}

# One row per count other than 1 from interleaved_rounds(): the medians,
# the ratios to the same round's one-thread time with their range, the
# load averages, the verdicts.
thread_rows <- function(name, largest, large, m, cores, rounds_wanted) {
  one <- m$times[, 1L]
  rows <- list()
  for (j in seq_along(m$counts)[-1L]) {
    k <- m$counts[j]
    t <- m$times[, j]
    at_least <- m$over[1L] && !m$over[j]
    ratios <- if (at_least) t / m$limit else t / one
    ok <- !is.na(ratios)
    load <- if (any(!is.na(m$loads[, j]))) stats::median(m$loads[, j], na.rm = TRUE) else NA_real_
    speedup <- if (any(ok)) 1 / stats::median(ratios[ok]) else NA_real_
    v <- thread_verdicts(large, k, speedup, load, cores, at_least)
    if (m$over[j]) v[] <- if (m$not_run[j]) "over budget (not run)" else "over budget"
    runs <- sum(ok)
    rows[[length(rows) + 1L]] <- data.frame(
      case = name, largest = fmt_s(largest, 0), threads = k,
      runs = paste0(runs, if (runs < rounds_wanted) "+" else ""),
      `1 thread s` = if (m$over[1L]) sprintf("> %.0f", m$limit) else fmt_s(stats::median(one, na.rm = TRUE)),
      `k threads s` = if (m$over[j]) sprintf("> %.0f", m$limit) else fmt_s(stats::median(t, na.rm = TRUE)),
      `k / 1` = if (any(ok)) paste0(if (at_least) "< " else "", fmt_s(stats::median(ratios[ok]), 2)) else "-",
      range = if (any(ok)) sprintf("%.2f-%.2f", min(ratios[ok]), max(ratios[ok])) else "-",
      speedup = if (any(ok)) paste0(if (at_least) ">= " else "", fmt_s(speedup, 2)) else "-",
      `per thread` = if (any(ok)) fmt_s(speedup / k, 2) else "-",
      load = if (is.na(load)) "-" else sprintf("%.1f (%.1f-%.1f)", load, min(m$loads[, j], na.rm = TRUE),
                                                 max(m$loads[, j], na.rm = TRUE)),
      `no slower` = v[["no_slower"]], efficiency = v[["efficiency"]],
      check.names = FALSE)
  }
  do.call(rbind, rows)
}
