# The junctions of every crack's network: where three branches or more meet,
# junctions closer together than the crack is wide counted once.

# One row per junction: its crack, centre (x = row, y = column as in
# crack_paths()), degree (the branches meeting there) and width.
crack_junctions <- function(x, pixel_size = 1) {
  check_result(x, needs = character())
  pixel_size <- check_pixel_size(pixel_size)
  attr(network_table(x, pixel_size), "junctions")
}

junction_table <- function(j, pixel_size) {
  data.frame(crack = as.integer(j$crack),
             junction = sequence(tabulate(j$crack, max(c(0L, j$crack)))),
             x = as.double(j$x) * pixel_size, y = as.double(j$y) * pixel_size,
             degree = as.integer(j$degree), width = as.double(j$width) * pixel_size)
}
