# The default detector's sizes at any pixel count (detector_sizes() in
# R/ridge.R): the same scene photographed with half or twice the pixels
# should give the same cracks, as many and as long once the lengths are
# divided by the zoom.
#
# The scale unit follows the image down to half a pixel.  The filters cannot:
# below one pixel a Gaussian's second derivative sees the pixel grid, not
# the line, so their unit stops where the narrowest filter is
# settings$finest pixels wide.  Held there, on a small photo, they reach
# twice as far into the surface as the unit asks for, and the grain they
# pick up comes in clusters as long as the filters are wide, not as the
# unit: the detector's lengths (the shortest kept extent, the shortest
# straight run of a joint) then follow the filters a part of the way,
# settings$length_follow on a log scale (0: the unit only, 1: the filters).

# One unit in pixels: settings$unit_mm over the pixel size (never below
# half a pixel, at most a thousand), or the shorter side over
# settings$unit_side.  That follows a photo down to half the unit side; a
# picture smaller still is no whole scene to be searched at a finer scale
# but a crop or a thumbnail, and there the unit comes back up, to one pixel
# at a quarter of the unit side and below (a unit of a quarter pixel would
# make the shortest cluster a few pixels, which a pair of specks of grain
# reach).
detector_unit <- function(dims, settings, pixel_size = NULL) {
  if (!is.null(pixel_size)) return(min(1000, max(0.5, settings$unit_mm / pixel_size)))
  unit <- min(dims) / settings$unit_side
  if (unit >= 0.5) return(unit)
  min(1, 0.5 + 2 * (0.5 - unit))
}

# The filters' unit: the scale unit, or more where the narrowest filter
# would fall below settings$finest pixels.
detector_filter_unit <- function(scale, settings)
  max(scale, settings$finest / min(settings$sigmas))

# A length of the detector's (the shortest extent of a kept cluster, the
# shortest straight run of a joint), given in units, in pixels.
detector_length <- function(units, scale, filter, settings)
  units * scale * (filter / scale)^settings$length_follow
