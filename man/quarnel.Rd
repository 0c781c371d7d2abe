\name{quarnel}
\alias{quarnel}
\title{Find the cracks in a grey-value image}
\description{
Finds every 8-connected cluster of pixels darker than \code{threshold} and,
for every cluster of more than \code{minSize} pixels, its crack: of all
least-cost paths between two pixels of the cluster, the one of greatest
geometric length, where a step between neighbouring pixels costs a weight
computed from their two grey values. The defaults suit photos on the usual
0-255 scale: \code{quarnel("photo.bmp")} needs no parameter.
}
\usage{
quarnel(image, threshold = "auto", alpha = 0.01, beta = 0.1, minSize = 20,
        W = NULL, max_cluster = Inf, quiet = FALSE,
        keep.image = TRUE, threads = quarnel_threads(),
        origin = c("bottom", "top"), bridge = TRUE, pixel_size = NULL)
}
\arguments{
  \item{image}{the grey values, as one of:
    \itemize{
      \item a numeric (double or integer) matrix of grey values, row 1
        being the picture's bottom row (see \code{origin});
      \item a logical matrix, which is a crack mask (see Details);
      \item a plain numeric or logical vector together with \code{W};
      \item the path of an image file, a single string: a BMP file of any
        common kind, or a PNG, JPEG or TIFF file (through the \pkg{png},
        \pkg{jpeg} and \pkg{tiff} packages), read with
        \code{\link{read_image}}, which turns colour into grey;
      \item an image as other packages hold it: arrays of colour channels,
        \code{nativeRaster}, \code{as.raster()}, magick, terra and raster
        objects (see \emph{Image objects}).
    }
    Integer values are turned into doubles. Missing values are never crack
    pixels. Anything else is refused with a message that says how to
    convert it.}
  \item{threshold}{\code{"auto"} (the default), to choose the threshold
    from the image itself (see Details); or a single number: pixels whose
    grey value is below it are crack pixels. \code{NA} or \code{NaN} makes
    no pixel a crack pixel; or a detector made by \code{\link{train_detector}}
    from one's own labelled photos: the analysis then runs on the detector's
    evidence map (\code{\link[=predict.quarnel_detector]{predict}}), dark
    where it sees a crack, with the detector's threshold. Not to be given
    with a mask.}
  \item{alpha, beta}{single finite numbers, the weight parameters (defaults 0.01
    and 0.1): a step between grey values \code{a} and \code{b} costs
    \code{f * (1 + alpha * (a + b) + beta * abs(a - b))}, \code{f} being 1
    for a step along a row or column and the square root of 2 for a diagonal
    step. A step of negative cost is refused with an error. Not to be given
    with a mask.}
  \item{minSize}{a single whole number (default 20): only clusters of more
    than this many pixels are reported, so that specks of dirt are not. A
    negative value reports nothing.}
  \item{W}{for a plain vector only: the number of grid rows, a whole number
    of at least 1 that divides the vector's length. Pixel (x, y) is element
    \code{x + y * W} (0-based) of the values. A matrix has its own number
    of rows, and a different \code{W} is refused.}
  \item{max_cluster}{a single number: a cluster of more crack pixels than
    this stops the call with an error before any search. The default
    \code{Inf} sets no limit.}
  \item{quiet}{\code{TRUE} silences the two console lines of the analysis.}
  \item{keep.image}{\code{TRUE} keeps the analysed image (a matrix of
    \code{W} rows) in the attribute \code{"image"}, where
    \code{\link[=plot.quarnel]{plot}} finds it; when the automatic threshold
    gave the analysis its evidence image, the attribute \code{"photo"} keeps
    the image as it was given, which \code{plot} draws. Kept by default, so
    that \code{plot(r)} shows the photo; a matrix given is kept as it is,
    without a copy, as long as neither it nor the result is changed.
    \code{FALSE} keeps no image (\code{plot} then draws the clusters on a
    blank canvas, or the image given as its \code{image} argument).
    A photo read from a file is kept as the integer matrix
    \code{\link{read_image}} returns (4 bytes per pixel) and the evidence
    image as doubles (8); a call on a file peaks at about 31-34 bytes per
    image pixel in reading, detection and analysis, the returned object
    included (see \code{bench/memory.R}, which also measures the bridges).}
  \item{threads}{a whole number of at least 1: the threads that the path
    searches of a large cluster may run on. The default,
    \code{\link{quarnel_threads}()}, is the number of cores this process may
    use. More threads than the machine has cores are not started. The result
    is the same for every number of threads.}
  \item{origin}{which way up a matrix, vector or array is: \code{"bottom"}
    when row 1 is the picture's bottom row (the package's layout, as
    \code{\link{read_image}} returns a file), \code{"top"} when row 1 is its
    top row (as png, jpeg, magick, terra, raster and \code{as.raster} give
    a picture). Left out, a matrix or vector is taken as \code{"bottom"}
    and an array of colour channels as \code{"top"}. A file and an image
    object know their layout; \code{origin} may be left out for them.}
  \item{bridge}{\code{TRUE} (the default) or \code{FALSE}: whether the
    detector's fragments are joined where a faint stretch splits a crack
    (see \emph{Bridges}). Only a detector's threshold (\code{"auto"} or a
    trained detector) is bridged; a numeric threshold and a mask never are.}
  \item{pixel_size}{\code{NULL}, or the size of a pixel in millimetres (the
    unit the tables of \code{\link{quarnel_files}} and
    \code{\link{crack_table}} take for a pixel size without a unit): the
    automatic threshold's filter scales, its shortest crack and its joint
    lengths are then set in millimetres (one unit is 1 mm) instead of
    following the image's pixel count, so that a close-up and a distant
    shot of a surface get the same sizes on the surface. Only used with
    \code{threshold = "auto"}; see \code{\link{auto_threshold}}.}
}
\details{
The analysis prints two lines to the console, \samp{max. crack length: }
followed by the longest crack's length, and the number of cracks found.

Positions are 1-based (row, column) of the matrix with \code{W} rows. For
an image read from a file, row 1 is the bottom row of the picture and
column 1 its left column (see \code{\link{read_bmp}}).

\strong{Which way up.} Other packages put the picture's \emph{top} row in
row 1: \code{png::readPNG()}, \code{jpeg::readJPEG()}, magick, terra,
raster and \code{as.raster()} all do, and png and jpeg give grey values on
0-1. For such a matrix give \code{quarnel(m * 255, origin = "top")}. A
plain matrix of values in [0, 1] only is warned about once per session.
\code{origin} is applied before the threshold is chosen: the analysis
always runs on the grid with the picture's bottom row first, and the three
elements of the result are in that grid's layout. The attribute
\code{"origin"} records the layout of the image as given, and the methods
use it: \code{\link[=plot.quarnel]{plot}} draws the picture the right way
up with its rows numbered as given; the rows in
\code{\link{crack_table}}, \code{\link{crack_network}},
\code{\link{crack_paths}} (\code{x}) and the printed and summarised ends,
and the matrix of \code{\link{crack_labels}}, are those of the image as
given; orientation, the picture coordinates \code{px}, \code{py} and the
WKT of \code{crack_paths} describe the picture and are the same either way.

\strong{Image objects.} Converted to grey values with the package's grey
rule (the integer mean of red, green and blue; alpha ignored), in their own
layout, without any package beyond the one that made the object:
arrays of 1 to 4 channels (grey, grey and alpha, RGB, RGBA) on 0-1 (scaled
by 255 and rounded first) or on 0-255, as \code{png::readPNG()} and
\code{jpeg::readJPEG()} return colour pictures; a \code{nativeRaster}
(\code{png::readPNG(native = TRUE)}); a \code{raster} of
\code{as.raster()}; a magick \code{"magick-image"} (its first frame); a
terra \code{SpatRaster} (its first layer: give \code{r[["name"]]} for
another) and a raster \code{RasterLayer}, whose cell values are taken as
they are. imager's \code{cimg} and EBImage's \code{Image}, which store the
columns first, are refused with the conversion that works (a transpose);
any other object is refused by its class with a conversion to try.

\strong{The automatic threshold.} With \code{threshold = "auto"} the
cracks are found by the default detector (\code{\link{auto_threshold}}): a
multi-scale dark-line (ridge) response, hysteresis on it and tests of each
cluster's shape. The analysis then runs not on the photo but on the
detector's \emph{evidence image}: a grey image on the photo's scale, at
the photo's median grey value on the plain surface and darker the
stronger the line response, in which exactly the pixels of the kept
clusters lie below the returned threshold. The step weights of the path
search are computed from these evidence values, so a path follows a
crack's centre line. The image must hold non-negative grey values (a
matrix with negative ones is refused, with the advice to shift it). The
result keeps the threshold actually used in its attribute
\code{"params"}, what the detector did and every size it derived from the
image in \code{"detector"} (a list; \code{"threshold_method"} is its
one-line summary) and, with \code{keep.image = TRUE}, the evidence image
in \code{"image"}, so that \code{quarnel(attr(r, "image"), threshold =
attr(r, "params")$threshold)} with the same \code{alpha}, \code{beta} and
\code{minSize} gives the same result; \code{plot(r, what = "evidence")}
draws it beside the photo. Only the string \code{"auto"} selects it.

\strong{Bridges.} A faint stretch of a few pixels, or one pixel a little
too bright, splits a crack's evidence into fragments that would be
reported as cracks of their own. With \code{bridge = TRUE}, before the
analysis runs, two fragments whose ends point at each other are joined by
the least-cost path between those ends through the gap on the evidence
image. A bridge is taken only where the gap is no longer than the
fragments' width and the image's scale allow (eight times the wider
fragment's width plus 30 of the detector's scale units, the shorter side
over 320 pixels: never a fixed number of pixels), where its pixels are
darker in the photo than the surface around them (on average, and half of
them below its median, both read on the photo's 3 x 3 minimum), and where
it neither crosses nor touches another crack. Its pixels are lowered just
below the threshold in the evidence image, so the joined fragments are one
cluster and the returned image still reproduces the result. They are
listed per crack in the attribute \code{"bridged"} (in the format of
\code{crackclusters}); \code{plot()} draws them as small orange squares.
They count in every length and in no width: \code{\link{crack_widths}},
\code{\link{crack_network}} and \code{\link{crack_table}} measure a bridged
crack's widths on its fragments and give \code{NA} at a bridged pixel of a
profile. The number of bridged pixels is \code{bridged_pixels} of the
attribute \code{"detector"}.

\strong{Masks.} A logical matrix (or a logical vector with \code{W}) is a
crack mask, as segmentation tools write it: \code{TRUE} marks a crack
pixel and is analysed as grey value 0, \code{FALSE} and \code{NA} as 1,
with threshold 0.5 and \code{alpha = beta = 0}, so that every step costs
its geometric length. \code{threshold}, \code{alpha} and \code{beta} must
not be given with a mask; \code{keep.image} keeps the mask itself. Give
\code{+mask} to analyse its 0 and 1 as grey values instead.

\strong{Before the search.} A fast pass counts the crack pixels and the
size of every cluster. When more than half of the pixels are crack pixels,
or one cluster covers more than a quarter of the image, a warning of class
\code{"quarnel_runaway_warning"} gives the numbers and the likely causes
(a 0-1 image with a 0-255 threshold, an inverted image with bright cracks,
a threshold too high): the search over such a cluster can run for hours.
Images of fewer than 4096 pixels, which are searched in moments, are not
warned about. A cluster larger than \code{max_cluster} stops the call with
an error of class \code{"quarnel_cluster_error"}.

Errors of the analysis itself (a negative step weight, memory) have the
class \code{"quarnel_analysis_error"}, a file that cannot be read
\code{"quarnel_file_error"}.

\strong{Argument order.} In quarnel 0.1.0 the order was
\code{quarnel(image, W, threshold, alpha, beta, minSize)}. A call in that
order (six unnamed arguments, or \code{NULL} as the second) is refused with
an error that shows the new order; give \code{W} by name.
}
\section{Progress}{
An analysis that runs for more than a second shows its progress on the
standard error stream: how far the scan over the image has come, which
cluster is being searched and how many of its pixels have served as the
source of a search (or been ruled out as one), and the time taken. The
line is redrawn about twice a second where the console allows it and
removed before the console lines are printed; elsewhere (a log file) a line
is written every ten seconds. Progress is shown in interactive sessions
only; \code{options(quarnel.progress = TRUE)} shows it in any session,
\code{options(quarnel.progress = FALSE)} in none. \code{quiet} does not
affect it. Showing it changes neither the result nor the console lines.
}
\value{
The list that the analysis returns, with class \code{"quarnel"}:
\item{crackpaths}{a list with one integer vector per crack: the path's
  positions from start to end, row and column interleaved
  (\code{x1, y1, x2, y2, ...}).}
\item{cracks}{a double vector of six numbers per crack: length, the size
  of its cluster in pixels, start row, start column, end row, end column.
  \code{\link[=as.data.frame.quarnel]{as.data.frame}} makes it a table.}
\item{crackclusters}{a list with one integer vector per reported cluster:
  its pixels, row and column interleaved.}
The i-th entries of the three elements describe the same cluster, in the
order in which a scan over the rows (outer) and columns (inner) meets the
clusters. The object carries the attributes \code{"grid"} (the integer
extents \code{c(W = , H = )}), \code{"params"} (a list of the
\code{threshold} used, \code{alpha}, \code{beta} and \code{minSize}),
\code{"call"}, \code{"census"} (the number of crack pixels, of clusters and
the size of the largest, of all clusters whatever their size),
\code{"threshold_method"} and \code{"detector"} when the threshold was
chosen automatically (the default detector's record, see
\code{\link{auto_threshold}}), \code{"detector"} when a trained detector
was used (a list: \code{method} \code{"trained"}, its \code{trees},
\code{features}, training \code{photos}, \code{cut}, \code{compact},
\code{threshold} and \code{cv_f1}; the returned \code{"image"} is then its
evidence map and \code{"photo"} the photo), \code{"origin"} (the layout of
the image as given, see \emph{Which way up}), \code{"bridged"} when a
detector's fragments were bridged (a list with one integer vector of
1-based x, y pairs per crack, empty where the crack has no bridge; see
\emph{Bridges}) and, when kept, \code{"image"} (in the grid's layout, and
\code{"photo"}).
}
\seealso{
\code{\link{print.quarnel}} and the other methods,
\code{\link{plot.quarnel}}, \code{\link{quarnel_files}} for many images,
\code{\link{read_bmp}} and \code{\link{rbmp}} for reading files.
}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file)
cracks
as.data.frame(cracks)

# a threshold of one's own, in the order the arguments come
cracks <- quarnel(file, 100, 0.01, 0.1, 20, quiet = TRUE)

# a matrix: W is its number of rows, row 1 the picture's bottom row.
# png, jpeg, magick, terra and raster put the top row first (and png and
# jpeg use 0-1): give quarnel(png::readPNG(f) * 255, origin = "top")
m <- matrix(200, 20, 30)
m[10, 5:25] <- 40
str(unclass(quarnel(m, threshold = 100, minSize = 10, quiet = TRUE)))

# a mask: every step costs its length
quarnel(m < 100, minSize = 10, quiet = TRUE)

# a vector needs W
quarnel(as.vector(m), threshold = 100, W = 20, quiet = TRUE)

# the same picture with its top row first: the same crack, its rows as given
top <- quarnel(m[20:1, ], threshold = 100, minSize = 10, quiet = TRUE,
               origin = "top")
crack_table(top)[c("crack", "start_x", "start_y", "orientation")]

# an RGB array on 0-1, as png::readPNG() gives a colour photo
rgb <- array(m[20:1, ] / 255, c(20, 30, 3))
quarnel(rgb, threshold = 100, minSize = 10, quiet = TRUE)
}
