# Records what the package's code hands to the graphics functions: each of
# its calls of the traced functions as list(fun = name, args = its
# arguments, evaluated); the calls that graphics functions make of each
# other (legend() draws with segments()) are left out.  The plot is drawn
# on a png device of width x height pixels into a file that is removed
# afterwards; each call keeps the par("cex") it was made under.
drawn_functions <- c("image", "lines", "points", "segments", "text", "rect", "legend", "title",
                     "plot.window", "axis")

record_drawing <- function(expr, width = 600, height = 480) {
  calls <- list()
  record <- function(name, frame) {
    # the traced function's own frame is the first that is `frame` (the
    # tracer's evals run in it too)
    at <- Position(function(f) identical(f, frame), sys.frames())
    up <- sys.parents()[at]
    caller <- if (up == 0L) globalenv() else sys.frame(up)
    if (!identical(topenv(caller), asNamespace("quarnel"))) return(invisible())
    fun <- get(name, envir = asNamespace("graphics"))
    args <- list()
    for (a in setdiff(names(formals(fun)), "...")) {
      if (!eval(call("missing", as.name(a)), frame)) args[[a]] <- get(a, envir = frame)
    }
    if ("..." %in% names(formals(fun))) {
      dots <- eval(quote(list(...)), frame)
      # the generics (image, lines, points, text) take y (and image its z)
      # in the dots
      unnamed <- if (is.null(names(dots))) seq_along(dots) else which(names(dots) == "")
      unnamed <- unnamed[seq_len(min(length(unnamed), 2L))]
      names(dots)[unnamed] <- c("y", "z")[seq_along(unnamed)]
      args <- c(args, dots)
    }
    calls[[length(calls) + 1L]] <<- list(fun = name, args = args,
                                         cex = graphics::par("cex"))
  }
  graphics <- asNamespace("graphics")
  for (name in drawn_functions) {
    suppressMessages(trace(name, tracer = bquote(.(record)(.(name), environment())),
                           where = graphics, print = FALSE))
  }
  on.exit(for (name in drawn_functions) suppressMessages(untrace(name, where = graphics)),
          add = TRUE)
  file <- tempfile(fileext = ".png")
  grDevices::png(file, width, height)
  on.exit({ grDevices::dev.off(); unlink(file) }, add = TRUE)
  value <- withVisible(expr)
  list(calls = calls, visible = value$visible)
}

# The arguments of every recorded call of one function.
drawn <- function(recording, fun) {
  lapply(Filter(function(call) call$fun == fun, recording$calls), `[[`, "args")
}

# The par("cex") of every recorded call of one function.
drawn_cex <- function(recording, fun) {
  vapply(Filter(function(call) call$fun == fun, recording$calls), `[[`, 0, "cex")
}
