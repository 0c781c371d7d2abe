// Per-pixel features for a learned crack detector: what a pixel and its
// neighbourhood look like at several scales, one column of W * H values per
// feature.  The grey values are expected on a robust unit scale (the photo's
// median subtracted, divided by its spread), so that the features of photos
// of different brightness and contrast are comparable.
#ifndef QUARNEL_ANALYSIS_FEATURES_H
#define QUARNEL_ANALYSIS_FEATURES_H

#include <cstddef>

// The number of features and the name of feature i (0-based).
int feature_count();
const char* feature_name(int i);

// grey: w * h finite values (element x + y * w).  out: w * h * feature_count()
// values, feature f of pixel p at out[p + f * w * h].  Runs on up to `threads`
// threads (never calling R); the calling thread polls for interrupts.
void pixel_features(const double* grey, int w, int h, double* out, int threads);

#endif
