\name{crack_paths}
\alias{crack_paths}
\title{The crack paths as a table of points or as WKT}
\description{
The path of every crack, and on request the branches of its network, as a
long data frame of points, or as Well-Known Text for GIS tools.
}
\usage{
crack_paths(x, pixel_size = 1, branches = FALSE, wkt = FALSE, unit = NULL)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}, or the bare list with the
    elements \code{"crackpaths"}, \code{"cracks"} and \code{"crackclusters"}.}
  \item{pixel_size}{the side of one pixel in the unit wanted; the
    coordinates are multiplied by it.}
  \item{branches}{\code{TRUE} adds the branches of every crack's network (see
    \code{\link{crack_network}}) after its path.}
  \item{wkt}{\code{TRUE} returns one line of text per path or branch.}
  \item{unit}{the name of the unit of \code{pixel_size}, recorded as the
    table's attribute \code{"unit"} and printed with it. \code{NULL} (the
    default) is \code{"px"} without a \code{pixel_size} and \code{"mm"} with
    one.}
}
\value{
With \code{wkt = FALSE}, a data frame with one row per point: \code{crack},
with \code{branches = TRUE} \code{branch} (0 for the crack's path, k for the
k-th branch of its network), \code{step} (1, 2, ... along the line), and
\code{x}, \code{y}: the 1-based row and column of the pixel in the image as
it was given (as \code{start_x}, \code{start_y} of
\code{\link{crack_table}}), and \code{px}, \code{py}: the picture's
coordinates, \code{px} the column (to the right) and \code{py} the row
counted from the picture's bottom (upward), the same whichever
\code{origin} the image was given with.  Plot with
\code{ggplot(p, aes(px, py))} or \code{plot(p$px, p$py, asp = 1)}.  All four
are times \code{pixel_size}.

With \code{wkt = TRUE}, a data frame with one row per line: \code{crack},
with \code{branches = TRUE} \code{branch}, and \code{wkt}, the text
\code{"LINESTRING (px py, px py, ...)"}: the picture's coordinates, so the
lines lie as in the photo.  A path of one pixel is a \code{"POINT (px py)"}.

\strong{Pixel centres.}  A vertex is the centre of its pixel: the pixel in
column j and in row i counted from the picture's bottom is at (j, i) (times
\code{pixel_size}), and the picture covers 0.5 to H + 0.5 across and 0.5 to
W + 0.5 up.  A raster made with \code{terra::rast(crack_labels(x))} from an
image given with \code{origin = "top"} covers 0 to H by 0 to W, its cell
centres half a pixel lower and to the left of the vertices: give it
\code{terra::ext(r) <- c(0.5, H + 0.5, 0.5, W + 0.5)} (times
\code{pixel_size}), or subtract 0.5 from the vertices.  No package beyond base R is needed; the text can be
read with, for example, \code{sf::st_as_sfc()}.
}
\seealso{\code{\link{crack_network}}, \code{\link{crack_labels}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
head(crack_paths(cracks))
head(crack_paths(cracks, branches = TRUE, pixel_size = 0.1))
substr(crack_paths(cracks, wkt = TRUE)$wkt, 1, 60)
}
