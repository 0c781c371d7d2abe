\name{quarnel-package}
\alias{quarnel-package}
\docType{package}
\title{quarnel: find and measure cracks in greyscale images}
\description{
Finds cracks in photographs of concrete, pavement or steel surfaces and
measures them. Dark pixels are grouped into 8-connected clusters; the crack
of a cluster is the longest of all least-cost paths between two of its
pixels. Results are exact and the same to the bit on every machine and for
every number of threads.
}
\details{
The functions by task:
\describe{
  \item{Reading}{\code{\link{read_image}} (BMP, PNG, JPEG, TIFF),
    \code{\link{read_bmp}}.}
  \item{Finding}{\code{\link{quarnel}} (one image, a matrix or a file),
    \code{\link{auto_threshold}}.}
  \item{Measuring}{\code{\link{crack_table}} (one row per crack),
    \code{\link{crack_widths}}, \code{\link{crack_network}},
    \code{\link{crack_paths}}, \code{\link{crack_labels}},
    \code{\link[=summary.quarnel]{summary}}.}
  \item{Drawing}{\code{\link{plot.quarnel}}.}
  \item{Many files}{\code{\link{quarnel_files}}, \code{\link{rbind_batches}},
    \code{\link{quarnel_threads}}.}
}
The vignette \code{vignette("quarnel", package = "quarnel")}, "From photo
to crack report", walks from a photo to a per-crack report on the photos
that come with the package.

Progress of long analyses and batches is shown on stderr in interactive
sessions; \code{options(quarnel.progress = TRUE)} shows it anywhere (as
whole lines now and then in a log file), \code{FALSE} nowhere.
}
\author{The quarnel crack analysis team (maintainer), \email{dev@quarnel.invalid}.}
\seealso{\code{\link{quarnel}}, \code{\link{quarnel_files}}}
\examples{
r <- quarnel(system.file("extdata", "cracks.bmp", package = "quarnel"))
head(crack_table(r))
}
\keyword{package}
