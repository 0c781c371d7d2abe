# Draws the README's picture of a 12-megapixel photo: the bundled road
# photo laid out 10 x 10 times (3000 x 4000 pixels, 400 cracks), plotted
# with the widths in mm on a 4000 x 3000 png device, then stored at a
# fifth of its size (each 5 x 5 block averaged) as the JPEG
# man/figures/large-photo.jpg (a photo's grain makes a PNG four times as
# large).  Run from the repository's root with the package, png and jpeg
# installed:  Rscript tools/make-large-figure.R
library(quarnel)
road <- read_image(system.file("extdata", "road.bmp", package = "quarnel"))
big <- do.call(cbind, rep(list(do.call(rbind, rep(list(road), 10))), 10))
cracks <- quarnel(big, quiet = TRUE)
full <- tempfile(fileext = ".png")
grDevices::png(full, width = 4000, height = 3000)
plot(cracks, widths = TRUE, pixel_size = 0.1, unit = "mm")
grDevices::dev.off()
p <- png::readPNG(full)
unlink(full)
k <- 5L
rows <- dim(p)[1] %/% k
cols <- dim(p)[2] %/% k
small <- array(0, c(rows, cols, 3L))
for (i in 0:(k - 1L)) for (j in 0:(k - 1L))
  small <- small + p[seq(1L + i, by = k, length.out = rows), seq(1L + j, by = k, length.out = cols), 1:3]
jpeg::writeJPEG(small / k^2, "man/figures/large-photo.jpg", quality = 0.85)
