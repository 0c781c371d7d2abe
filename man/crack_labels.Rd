\name{crack_labels}
\alias{crack_labels}
\title{The reported clusters as a label matrix}
\description{
A matrix of the analysed image's shape in which every pixel of the k-th
reported cluster holds k and every other pixel 0, for use with other image
tools.
}
\usage{
crack_labels(x)
}
\arguments{
  \item{x}{a result of \code{\link{quarnel}}; for the bare list without the
    \code{"grid"} attribute, the matrix reaches to the largest row and column
    of the clusters.}
}
\value{
An integer matrix of \code{W} rows and \code{H} columns, of the shape and
the orientation of the image as it was given: with \code{origin = "top"} in
\code{\link{quarnel}} row 1 is the picture's top row, as png, terra and
raster have it, so \code{terra::rast(crack_labels(x))} lies on the photo;
otherwise row 1 is its bottom row, as \code{\link{read_bmp}} returns a photo
(flip it with \code{labels[nrow(labels):1, ]} for those packages).  Pixel
(i, j) of the matrix is the pixel whose centre the WKT of
\code{\link{crack_paths}} puts at (j, i) when row 1 is the bottom row.
Clusters with no more pixels than \code{minSize} are not reported and stay 0.
}
\seealso{\code{\link{quarnel}}, \code{\link{crack_paths}}}
\examples{
file <- system.file("extdata", "cracks.bmp", package = "quarnel")
cracks <- quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1,
                  minSize = 20, quiet = TRUE)
labels <- crack_labels(cracks)
table(labels[labels > 0])   # the pixels of each cluster
}
