// The default detector's evidence as a grey image for the analysis, on the
// photo's own scale: level / (1 + max(units, 0)), the median grey value on
// the plain surface and darker the stronger the response.  The pixels of
// kept clusters end at least a margin below the cut level / (1 + low);
// every other pixel below the cut, or within the margin above it, is
// lifted to the level, so that the analysis, which compares in single
// precision, sees exactly the kept set.
#ifndef QUARNEL_DETECT_EVIDENCE_H
#define QUARNEL_DETECT_EVIDENCE_H

#include <cstddef>

// The cut and how far kept and lifted pixels stand from it: far more than
// a float's rounding, far less than any grey-value step.
double evidence_cut(double level, double low);
double evidence_margin(double cut);

// units, labels: n values; kept[k - 1] says whether cluster k is kept.
// image: n outputs.  Splits the pixels over `threads` workers.
void evidence_image(const double* units, const int* labels, const unsigned char* kept,
                    double level, double low, std::ptrdiff_t n, double* image, int threads);

#endif
