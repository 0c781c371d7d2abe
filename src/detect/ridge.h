// The dark-line response of the default detector: for each scale sigma the
// image is smoothed with a recursive Gaussian (constant work per pixel
// whatever sigma), its Hessian taken by central differences, and a pixel
// scores sigma^2 * (l1 - |l2|) - edge_penalty * sigma * |gradient| where
// l1 >= l2 are the eigenvalues: large across a dark line (l1 > 0, l2 near 0),
// near zero on a dark spot (l1 and l2 alike), negative on a bright line; the
// gradient term takes the dark foot of a step edge (a shadow, the border of
// a bright band), where l1 is positive too but the slope is steep, away.
// With sides > 0 the score is also at most sides times the lesser of the
// two rises from the centre to 2 sigma either side across the line: a line
// is darker than both its sides, the foot of an edge or a stain's rim is not.  The response is the largest
// score over the scales, with the scale that gave it.
#ifndef QUARNEL_DETECT_RIDGE_H
#define QUARNEL_DETECT_RIDGE_H

#include <climits>

// The grey values the filters start from, element x + y * w: doubles or
// integers where the caller holds them, read again for every scale, so that
// no second grid of them is kept beside the filters' own.  Plain: finite
// doubles taken as they are.  With `log`: each value v (a missing one,
// integer `missing` or a double that is not finite, taken as `level`)
// becomes log(v + add), the sum and the logarithm in double precision.
struct ridge_input {
  const double* real = nullptr;
  const int* integer = nullptr;
  bool log = false;
  double level = 0, add = 0;
  static constexpr int missing = INT_MIN;
};

// in: w * h grey values.  response, scale and normal: w * h outputs (scale
// holds the index of the winning sigma, normal the angle from the x axis,
// in [0, pi), of the direction across the line at that sigma).  centre (may
// be null): w * h flags, set where the response is at least that of both
// neighbours across the line (the nearest pixels along the normal): the
// candidates' centre lines.  scale and normal may be null: then the step
// across the line is found from the eigenvector without the angle (the
// same step, hence the same flags).  threads >= 1 splits the work by lines; the
// workers never call R.  Time linear in the pixel count and the number of
// scales; memory one grid of doubles beside the outputs.
void ridge_response(const ridge_input& in, int w, int h, const double* sigmas, int n_sigmas,
                    double edge_penalty, double sides, double* response, int* scale,
                    double* normal, unsigned char* centre, int threads);

#endif
