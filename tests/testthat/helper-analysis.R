# Runs the analysis entry itself (the values beyond W x H included, which
# quarnel() refuses) and returns its result together with the console
# lines it printed.
analyse <- function(image, W, threshold = 150, alpha = 0.5, beta = 0.25, minSize = 0) {
  lines <- utils::capture.output(
    result <- native_quarnel(as.double(image), W, threshold, alpha, beta, minSize))
  list(result = result, lines = lines)
}

# The cracks as a matrix, one row per crack.
crack_rows <- function(result) {
  matrix(result$cracks, ncol = 6, byrow = TRUE,
         dimnames = list(NULL, c("length", "size", "start_x", "start_y", "end_x", "end_y")))
}

# The IEEE single-precision bit pattern of a number that is a float, as hex.
float_bits <- function(x) {
  bytes <- as.integer(writeBin(x, raw(), size = 4, endian = "little"))
  sprintf("%08X", sum(bytes * 256^(0:3)))
}

step_weight <- function(a, b, f, alpha, beta) {
  .Call("quarnel_gewicht", a, b, f, alpha, beta, PACKAGE = "quarnel")
}
