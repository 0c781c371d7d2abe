\name{plot.quarnel}
\alias{plot.quarnel}
\title{Draw the cracks over the image}
\description{
Draws the analysed image upright, as the photo looks, in grey, with every
crack path over it in a strong colour, its start and end marked and the
numbers of the longest cracks beside their starts, and a legend of the
marks; optionally every reported cluster is tinted, the paths are coloured
by their width, or the cracks' networks are drawn. Lines, marks and text
are sized for the device, not for the photo's pixel count, so a picture of
a 12-megapixel photo reads as well as one of a small image.
}
\usage{
\method{plot}{quarnel}(x, image = shown_image(x), clusters = is.null(image),
     col = "red", cluster.col = "#FF00FF", lwd = NULL, cex = NULL,
     main = NULL, xlab = NULL, ylab = NULL,
     axes = TRUE, widths = FALSE, network = FALSE, numbers = TRUE,
     max_numbers = 40, marker.col = c("white", "black"),
     pixel_size = NULL, unit = NULL, legend = "topright",
     xlim = NULL, ylim = NULL, crack = NULL,
     scale_bar = !is.null(pixel_size), what = "photo", ...)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}.}
  \item{image}{the grey values to draw under the cracks: by default the
    image kept in \code{x} (see \code{keep.image} in \code{\link{quarnel}};
    a matrix result keeps its matrix), and where the automatic threshold
    analysed a flattened copy, the photo as it was read (attribute
    \code{"photo"}); for a result that \code{\link{quarnel_files}} kept
    without its image, the image read again from its file; or a matrix of
    \code{W} rows given here, in the layout of the image analysed (its
    \code{origin}, see \code{\link{quarnel}}). \code{NULL}: the cracks are
    drawn on a blank canvas of the grid's size.}
  \item{clusters}{\code{TRUE} tints the pixels of every reported cluster;
    the default when no image is drawn.}
  \item{col}{colour of the crack paths (unless \code{widths = TRUE}).}
  \item{cluster.col}{colour of the tint: a cluster pixel is drawn as three
    quarters this colour and one quarter its grey, so the tint shows on
    dark and light photos alike. The default, magenta, is a hue that
    neither the width classes nor the network uses.}
  \item{lwd, cex}{line width of the paths, and a factor for the size of the
    marks and numbers. \code{NULL} (the default) sizes them for the device:
    on a device of 7 inches or less (a 600 x 480 png at 72 dpi, a default
    pdf) \code{lwd = 2} and marks and text as R draws them; on a larger
    device everything, the titles and margins included, grows with the
    device's smaller side (a 3000 x 4000 png draws them about six times as
    large).}
  \item{main, xlab, ylab}{titles; \code{main} defaults to the number of
    cracks, the axis titles to the picture's terms (see Details).}
  \item{axes}{\code{FALSE} draws no axes.}
  \item{widths}{\code{TRUE} colours every path by its local width (see
    \code{\link{crack_widths}}), in classes shown in a legend whose title
    names the unit.}
  \item{network}{\code{TRUE} draws every crack's network (see
    \code{\link{crack_network}}) under its path, in a second colour, so the
    side branches show beside the main path.}
  \item{numbers}{\code{FALSE} leaves out the crack numbers; crack \code{k}
    is row \code{k} of \code{as.data.frame(x)} and of
    \code{\link{crack_widths}(x)}.}
  \item{max_numbers}{a whole number: at most this many cracks are numbered,
    the longest first; a number that would cover one already written is
    left out. The cracks without a number keep their marks. The default, 40,
    keeps a photo with hundreds of cracks readable; \code{Inf} numbers every
    crack that has room.}
  \item{marker.col}{two colours: the fill of the start marks (circles) and
    of the end marks (squares); each is edged in the other. The defaults,
    white and black, are used by no width class and no tint.}
  \item{pixel_size}{the size of a pixel in the unit of your choice: the
    axes, \code{xlim} and \code{ylim}, the scale bar and the width legend
    are then in that unit. \code{NULL}: in pixels.}
  \item{unit}{the name of that unit, e.g. \code{"mm"}, for the axis titles,
    the scale bar and the width legend. Refused without \code{pixel_size}:
    without it every length is in pixels.}
  \item{legend}{the corner of the image in view where the legends go (the
    width classes' above the marks'): \code{"topright"}, \code{"topleft"},
    \code{"bottomright"}, \code{"bottomleft"}, or \code{FALSE} for none.}
  \item{xlim, ylim}{the part of the picture to show, two numbers each, in
    columns and rows (or in the unit of \code{pixel_size}), to zoom in.}
  \item{crack}{the number of one crack to show alone: its path, marks,
    cluster and number, zoomed to its surroundings.}
  \item{scale_bar}{\code{TRUE} draws a bar of a round length in the unit at
    the bottom left of the image in view; needs \code{pixel_size}.}
  \item{what}{\code{"photo"} (the default) draws the result on the photo;
    \code{"evidence"} draws it twice side by side: on the photo, and on the
    detector's evidence, the image the analysis ran on (see
    \code{\link{auto_threshold}}); this needs a result of
    \code{threshold = "auto"} kept with \code{keep.image = TRUE}.}
  \item{...}{further graphical parameters for \code{\link{title}}.}
}
\details{
The matrix of \code{W} rows is drawn with row 1 at the bottom and column 1
at the left, which is how \code{\link{read_image}} and \code{\link{read_bmp}}
lay out a photo: a BMP file looks as it does in an image viewer. The
horizontal axis counts the picture's columns to the right, the vertical
axis its rows upward, one unit per pixel (the pixel of column \code{j} and
row \code{i} has its centre at \code{(j, i)}); with \code{pixel_size} both
measure lengths in the unit from the picture's bottom left corner.

A crack's start is marked with a circle, its end with a square, and its
number stands beside its start on a white box. The legend of the marks
names each kind drawn: the crack path, the network's branches, the
cluster tint, the start and the end.

The width classes are coloured from dark violet (thin) through blue and
green to yellow (wide), viridis colours whose lightness rises from class to
class, so that they keep their order in grey and for colour-blind readers;
each path is drawn on a black edge so that the middle classes stand out
from grey asphalt and dark photos alike.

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
plot(cracks, network = TRUE, widths = TRUE, pixel_size = 0.1, unit = "mm")
plot(cracks, crack = 2)      # one crack alone
plot(cracks, xlim = c(50, 150), ylim = c(100, 200))  # a zoom
plot(cracks, max_numbers = 2, legend = FALSE)
road <- quarnel(system.file("extdata", "road.bmp", package = "quarnel"), quiet = TRUE)
plot(road, what = "evidence")  # the photo beside the detector's evidence
}
