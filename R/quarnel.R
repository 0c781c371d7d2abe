#' @useDynLib quarnel
NULL

#' Find cracks in a grey-value image
quarnel <- function(image, W, threshold, alpha, beta, minSize) {
  .Call("quarnel", image, W, threshold, alpha, beta, minSize, PACKAGE = "quarnel")
}
