\name{quarnel_files}
\alias{quarnel_files}
\alias{rbind_batches}
\title{Find the cracks in many image files}
\description{
Analyses a vector of image files with the same parameters and returns one
table of cracks with a \code{file} column and a report of every file,
optionally on several worker processes. \code{rbind_batches()} binds the
tables of several batches into one.
}
\usage{
quarnel_files(files, threshold = "auto", alpha = 0.01, beta = 0.1,
              minSize = 20, max_cluster = Inf, pixel_size = NULL, cores = 1L,
              cl = NULL, threads = quarnel_threads(), unit = NULL, keep = FALSE,
              columns = NULL, use_future = NULL, bridge = TRUE)

rbind_batches(...)
}
\arguments{
  \item{files}{a character vector of paths to image files (no \code{NA} and no empty names).}
  \item{threshold, alpha, beta, minSize, max_cluster}{the analysis
    parameters, as in \code{\link{quarnel}}; checked once before any file
    is read. With \code{threshold = "auto"} every file gets the threshold
    chosen for it; a number serves all files; a detector made by
    \code{\link{train_detector}} judges every file (it is sent to each
    worker with the settings, not with each file).}
  \item{pixel_size}{\code{NULL}, or the size of a pixel in a unit of one's
    own (a single positive number): the lengths and widths of the crack
    table are then in that unit, their values in pixels beside them. A
    pixel size in millimetres (\code{unit} \code{NULL} or \code{"mm"})
    also sets the automatic threshold's sizes, as \code{pixel_size} does
    in \code{\link{quarnel}}.}
  \item{unit}{the name of the unit of \code{pixel_size}, the table's
    attribute \code{"unit"}; \code{NULL} is \code{"px"} without a
    \code{pixel_size} and \code{"mm"} with one.}
  \item{cores}{the number of worker processes, a whole number of at least
    1. With 1 the files are analysed one after the other in this session.}
  \item{cl}{\code{NULL}, or a cluster made by
    \code{\link[parallel]{makeCluster}} whose workers have quarnel
    installed; it is used instead of \code{cores}.}
  \item{threads}{a whole number of at least 1: the threads of the whole
    batch. Each of the worker processes (or the session itself) searches
    with \code{threads} divided by their number, at least 1, so that workers
    times threads do not exceed it.}
  \item{keep}{\code{TRUE} keeps each file's result of \code{\link{quarnel}}
    in the attribute \code{"results"}, a list with one element per input
    file (\code{NULL} for a file that failed), so that a figure or a table
    of one photo needs no second run: \code{plot(attr(tab, "results")[[3]])}.
    The results keep no image, which for a batch of large photos would not
    fit in memory, but their file's path (attribute \code{"file"}), from
    which \code{\link[=plot.quarnel]{plot}} reads the photo again.}
  \item{columns}{\code{NULL}, or names of further columns of
    \code{\link{crack_table}} to add to every crack's row:
    \code{"mean_width"}, \code{"median_width"}, \code{"max_width"},
    \code{"area_width"}, \code{"orientation"}, \code{"tortuosity"},
    \code{"elongation"}, \code{"network_length"}, \code{"branches"},
    \code{"junctions"}, \code{"smooth_length"}; in the
    unit of \code{pixel_size} when one is given, as \code{crack_table} gives
    them.}
  \item{bridge}{\code{TRUE} (the default) or \code{FALSE}: whether the
    automatic threshold's crack fragments are bridged, as in
    \code{\link{quarnel}}.}
  \item{use_future}{\code{NULL} (the default) runs the batch on the
    \pkg{future} plan the session has set (\code{future::plan(multisession)},
    a cluster, \pkg{future.batchtools} on a scheduler) when that plan is not
    the sequential one, \code{cores} and \code{cl} are left out and
    \pkg{future.apply} is installed; \code{TRUE} runs it on the plan
    whatever it is; \code{FALSE} never.}
  \item{...}{tables returned by \code{quarnel_files()}, or one list of
    them.}
}
\details{
The analysis keeps its working state in the process that runs it, so the
workers are separate processes, never threads: on Unix one forked process
per file, at most \code{cores} at a time; on Windows a socket cluster
started for the call. The result equals that of a sequential run.

A file that cannot be read (class \code{"quarnel_file_error"}), or whose
analysis fails (class \code{"quarnel_analysis_error"}: a negative step
weight, a cluster above \code{max_cluster}), adds no rows; it is named in a
warning, in the attribute \code{"failed"} and with its reason in the
report, and the other files are analysed as usual. Any other condition (a
time limit set with \code{\link{setTimeLimit}}, an interrupt, an error in a
handler of the caller's) ends the batch at once: the worker processes the
batch started itself are killed first. The workers of a cluster given as
\code{cl} belong to the caller and are left alone: each gets one file at a
time, so that once the batch ends no more files go out; the results of the
files still running are waited for, 5 seconds at most, and the error names
the files not done. A worker still busy after that holds an unread result,
and the error says that \code{cl} must then be stopped with
\code{parallel::stopCluster(cl)}. (A cluster whose nodes are not
connections, as \pkg{parallel}'s are, gets all its files at once; the
error then says that its workers may still be busy.)

\strong{On a future plan} the files are sent with
\code{future.apply::future_lapply()}, each worker analysing its files as
the local workers do, so the crack table, the report, the failed files and
the kept results are the same. Two things differ, as \pkg{future} allows
no better: the progress display counts the files only when all are back;
and a time limit or an interrupt ends the batch in this session, but the
futures already running finish their files on their workers (a
multisession or cluster worker is then free again; a scheduler's jobs run
to their end). Each worker searches with \code{threads} divided by the
plan's number of workers.

Warnings of one file (of its reader, or about its clusters) are raised by
the calling session, with the file's name in front.

Like \code{\link{quarnel}}, a batch shows its progress on the standard
error stream in interactive sessions (or as \code{getOption("quarnel.progress")}
says): the files done, the time taken and an estimate of the time left, and,
when the files are analysed in this session, the progress of the current
file's analysis. Forked workers count each file as it is done; on a
socket cluster (\code{cl}, or \code{cores} on Windows) the count is brought
up to date when the workers have finished.
}
\value{
A data frame (of class \code{"quarnel_table"}, see \code{\link{crack_table}})
with one row per crack, the files in the order given and each file's cracks
in the order of its analysis, and the columns \code{file}; \code{crack},
the crack's number within its file; \code{length} and \code{length_px};
\code{size}, \code{start_x}, \code{start_y}, \code{end_x}, \code{end_y} as
in \code{\link[=as.data.frame.quarnel]{as.data.frame}}; and
\code{mean_width}, \code{median_width}, \code{max_width} (see
\code{\link{crack_widths}}), each with its \code{_px} column.  Lengths and
widths are in the unit of \code{pixel_size} (in pixels without one), the
\code{_px} columns in pixels; the columns and their types are the same with
or without \code{pixel_size} and cracks.  The column \code{real_length} of
earlier versions still reads as \code{length}, with a warning, and is
deprecated; \code{length} was in pixels there.  The \code{columns} asked
for follow.  The
attribute \code{"failed"} is a character vector of the files
that could not be analysed (empty when all could). The attribute
\code{"files"} is a data frame with one row per input file, in input
order: \code{file}; \code{status}, \code{"ok"} or the reason of the
failure; the \code{threshold} used; the number of \code{cracks} (0 for a
file without any); their \code{total_length} in pixels; \code{largest_cluster}, the
size of the largest cluster of crack pixels whatever \code{minSize}; and
the \code{seconds} the file took. For a failed file the numbers not known
are \code{NA}.

\code{rbind_batches()} returns the same kind of table, as if one batch had
read all the files: the rows, the failed files and the per-file reports
of the tables given, in their order. The tables must all have been made
with a \code{pixel_size}, or all without, in one unit, and with the same
\code{columns}.
}
\seealso{\code{\link{quarnel}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
tab <- quarnel_files(c(file, file))
table(basename(tab$file))
attr(tab, "files")

# batches run apart (a job array, say) as one table
other <- quarnel_files(file, threshold = 100, pixel_size = 0.1)
other[, c("crack", "length", "length_px", "mean_width")]
other <- quarnel_files(file, threshold = 100)
all <- rbind_batches(tab, other)
attr(all, "files")$threshold

# the results kept, for a figure of one file, and more columns
kept <- quarnel_files(file, keep = TRUE, columns = c("median_width", "orientation"))
kept[, c("crack", "length", "median_width", "orientation")]
plot(attr(kept, "results")[[1]], crack = 1)

\dontrun{
# on the session's future plan
future::plan(future::multisession, workers = 4)
tab <- quarnel_files(Sys.glob("photos/*.jpg"))
}
}
