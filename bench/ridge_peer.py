"""The ridge peer of bench/detector.R: scikit-image's Frangi filter.

Reads a list file of lines "input output rows cols"; each input holds
rows * cols grey bytes (row-major, the integer mean of R, G and B), and the
output receives rows * cols bytes, 1 for a detected pixel: frangi(grey/255,
black_ridges=True) at its default scales, hysteresis at the 95th and 99th
percentiles of the response, 8-connected components of more than 20 pixels.
"""
import sys

import numpy as np
from skimage.filters import apply_hysteresis_threshold, frangi
from skimage.measure import label


def detect(grey):
    response = frangi(grey / 255.0, black_ridges=True)
    low, high = np.percentile(response, [95, 99])
    mask = apply_hysteresis_threshold(response, low, high)
    labels = label(mask, connectivity=2)
    sizes = np.bincount(labels.ravel())
    keep = sizes > 20
    keep[0] = False
    return keep[labels]


def main(list_file):
    with open(list_file) as f:
        for line in f:
            src, dst, rows, cols = line.split()
            grey = np.fromfile(src, dtype=np.uint8).reshape(int(rows), int(cols))
            detect(grey.astype(np.float64)).astype(np.uint8).tofile(dst)


if __name__ == "__main__":
    main(sys.argv[1])
