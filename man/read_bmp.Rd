\name{read_bmp}
\alias{read_bmp}
\title{Read a BMP file as a matrix of grey values}
\description{
Reads a 24-bit BMP file with \code{\link{rbmp}} and returns its grey values
as an integer matrix laid out as the picture is: row 1 is the picture's
bottom row, column 1 its left column.
}
\usage{
read_bmp(file)
}
\arguments{
  \item{file}{the path of a 24-bit BMP file, a single string.}
}
\details{
A pixel's grey value is the mean of its three colour bytes, rounded down.
The matrix has the picture's height as its number of rows, so it is
\code{matrix(r$matrix, ncol = r$width)} for \code{r <- rbmp(file)}, and its
\code{nrow} is the \code{W} with which \code{\link{quarnel}} analyses it.
\code{image(t(m))} or \code{\link[=plot.quarnel]{plot}} show it upright.

Unlike \code{rbmp}, which returns a placeholder result with a warning, a
file that cannot be read is an error.
}
\value{An integer matrix of grey values.}
\seealso{\code{\link{rbmp}}, which can also cut out a rectangle;
  \code{\link{quarnel}}, which takes the path directly.}
\examples{
m <- read_bmp(system.file("extdata", "cracks.bmp", package = "quarnel"))
dim(m)
range(m)
}
