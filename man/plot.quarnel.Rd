\name{plot.quarnel}
\alias{plot.quarnel}
\title{Draw the cracks over the image}
\description{
Draws the analysed image upright, as the photo looks, in grey, with every
crack path over it in a strong colour, its start and end marked and its
number beside its start; optionally every reported cluster is tinted.
}
\usage{
\method{plot}{quarnel}(x, image = shown_image(x), clusters = is.null(image),
     col = "red", cluster.col = "#A020FF", lwd = NULL, cex = NULL,
     main = NULL, xlab = "y (matrix column)", ylab = "x (matrix row)",
     axes = TRUE, widths = FALSE, network = FALSE, numbers = TRUE,
     marker.col = c("white", "black"), pixel_size = NULL, unit = NULL,
     legend = "topright", what = "photo", ...)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}.}
  \item{image}{the grey values to draw under the cracks: by default the
    image kept in \code{x} (see \code{keep.image} in \code{\link{quarnel}}),
    and where the automatic threshold analysed a flattened copy, the photo
    as it was read (attribute \code{"photo"}); or a matrix of \code{W} rows
    given here, in the layout of the image analysed (its \code{origin}, see
    \code{\link{quarnel}}). Without one the cracks are drawn
    on a blank canvas of the grid's size.}
  \item{clusters}{\code{TRUE} tints the pixels of every reported cluster;
    the default when no image is drawn.}
  \item{col}{colour of the crack paths (unless \code{widths = TRUE}).}
  \item{cluster.col}{colour of the tint: a cluster pixel is drawn as three
    quarters this colour and one quarter its grey, so the tint shows on
    dark and light photos alike. The default, violet, is a hue that neither
    the width classes (blue to red) nor the network uses.}
  \item{lwd, cex}{line width of the paths and size of the end marks and
    numbers. \code{NULL} (the default) grows with the image:
    \code{lwd = max(2, min(W, H) / 400)}, \code{cex = max(1, lwd / 2)}.}
  \item{main, xlab, ylab}{titles; \code{main} defaults to the number of
    cracks.}
  \item{axes}{\code{FALSE} draws no axes.}
  \item{widths}{\code{TRUE} colours every path by its local width (see
    \code{\link{crack_widths}}), in classes shown in a legend.}
  \item{numbers}{\code{FALSE} leaves out the crack numbers; crack \code{k}
    is row \code{k} of \code{as.data.frame(x)} and of
    \code{\link{crack_widths}(x)}.}
  \item{marker.col}{two colours: the fill of the start marks (circles) and
    of the end marks (squares); each is edged in the other. The defaults,
    white and black, are used by no width class and no tint.}
  \item{pixel_size}{with \code{widths = TRUE}: the size of a pixel in the
    unit of your choice; the legend then gives the widths in that unit.
    \code{NULL}: in pixels.}
  \item{unit}{the name of that unit for the legend's title, e.g.
    \code{"mm"}.}
  \item{legend}{the image corner of the width legend:
    \code{"topright"}, \code{"topleft"}, \code{"bottomright"},
    \code{"bottomleft"}, or \code{FALSE} for none.}

  \item{network}{\code{TRUE} draws every crack's network (see
    \code{\link{crack_network}}) under its path, in a second colour, so the
    side branches show beside the main path.}
  \item{what}{\code{"photo"} (the default) draws the result on the photo;
    \code{"evidence"} draws it twice side by side: on the photo, and on the
    detector's evidence, the image the analysis ran on (see
    \code{\link{auto_threshold}}); this needs a result of
    \code{threshold = "auto"} kept with \code{keep.image = TRUE}.}
  \item{...}{further graphical parameters for \code{\link{title}}.}
}
\details{
The matrix of \code{W} rows is drawn with row 1 at the bottom and column 1
at the left, which is how \code{\link{rbmp}} and \code{\link{read_bmp}} lay
out a photo: a BMP file looks as it does in an image viewer. The
horizontal axis is the column (y), the vertical axis the row (x), one unit
per pixel. A crack's start is marked with a circle, its end with a square,
and its number stands beside its start on a white box.

Grey values between 0 and 255 are drawn as they are (0 black, 255 white);
images on another scale are stretched from their smallest to their largest
value. Missing values are drawn black. Only base graphics are used, and
no semi-transparent colours, so the plot looks the same on every device.
}
\value{\code{x}, invisibly.}
\seealso{\code{\link{quarnel}}, \code{\link{crack_widths}}, \code{\link{crack_network}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
plot(cracks)
plot(cracks, clusters = TRUE)
plot(cracks, image = NULL)   # the clusters and paths alone
plot(cracks, widths = TRUE)  # each path coloured by its width
plot(cracks, widths = TRUE, pixel_size = 0.05, unit = "mm", legend = "bottomleft")
plot(cracks, network = TRUE) # the branches beside the main paths
plot(cracks, network = TRUE, widths = TRUE, pixel_size = 0.1)  # widths in mm
road <- quarnel(system.file("extdata", "road.bmp", package = "quarnel"), quiet = TRUE)
plot(road, what = "evidence")  # the photo beside the detector's evidence
}
