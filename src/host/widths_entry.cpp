// The entry points for crack widths, companions of the analysis entry that
// read the analysis's result rather than the image:
//
//   .Call("quarnel_widths", crackpaths, crackclusters, PACKAGE = "quarnel")
//   .Call("quarnel_measure_widths", crackpaths, crackclusters, method, PACKAGE = "quarnel")
//
// take the lists "crackpaths" and "crackclusters" of a result (integer
// vectors of 1-based x, y pairs).  The first returns a list of double
// vectors, the local thickness at every point of every path, in path order.
// The second measures by `method` (1: mean chord, stopped at crossing
// branches as the network's are, 2: local thickness) and
// returns list(profiles, mean, median, max), the summaries made natively so
// that an image of many small cracks costs no R loop.
#include <algorithm>
#include <string>
#include <vector>

#include "../analysis/chords.h"
#include "../analysis/hooks.h"
#include "../analysis/network.h"
#include "../analysis/widths.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"
#include "positions.h"

namespace {

// What the native phase reads and writes of one crack.  Taken from R before
// the phase starts (INTEGER() may have to expand a compact vector, which
// allocates), so that the phase itself never calls R.
struct crack_vectors {
  const int* path;
  R_xlen_t path_count;
  const int* cluster;
  R_xlen_t cluster_count;
  double* widths;
};

using width_measure = std::vector<double> (*)(const std::vector<punkt>&,
                                               const std::vector<punkt>&);

// The native phase: measures every crack and writes its widths into the
// result vector made for it beforehand.
void measure(const crack_vectors* cracks, R_xlen_t n, width_measure how) {
  for (R_xlen_t k = 0; k < n; ++k) {
    poll_interrupt();
    const crack_vectors& c = cracks[k];
    try {
      const std::vector<double> widths =
          how(positions(c.cluster, c.cluster_count), positions(c.path, c.path_count));
      std::copy(widths.begin(), widths.end(), c.widths);
    } catch (const analysis_error& e) {
      throw analysis_error("crack " + std::to_string(static_cast<long long>(k) + 1) + ": " +
                           e.what());
    }
  }
}

std::vector<double> chord_measure(const std::vector<punkt>& cluster,
                                  const std::vector<punkt>& path) {
  return network_chord_widths(cluster, path);
}

// Mean, median and largest value of each profile, NA for an empty one.
void summarise(SEXP profiles, double* mean, double* median, double* max) {
  std::vector<double> v;
  for (R_xlen_t k = 0; k < XLENGTH(profiles); ++k) {
    const SEXP w = VECTOR_ELT(profiles, k);
    const R_xlen_t m = XLENGTH(w);
    if (m == 0) {
      mean[k] = median[k] = max[k] = NA_REAL;
      continue;
    }
    v.assign(REAL(w), REAL(w) + m);
    double sum = 0;
    for (double x : v) sum += x;
    mean[k] = sum / static_cast<double>(m);
    max[k] = *std::max_element(v.begin(), v.end());
    const std::size_t h = static_cast<std::size_t>(m / 2);
    std::nth_element(v.begin(), v.begin() + h, v.end());
    double mid = v[h];
    if (m % 2 == 0) mid = (mid + *std::max_element(v.begin(), v.begin() + h)) / 2;
    median[k] = mid;
  }
}

// Runs `how` on every crack; returns the protected list of profiles.
SEXP profiles_of(SEXP paths, SEXP clusters, width_measure how) {
  const R_xlen_t n = list_argument(paths, "crackpaths");
  check_positions(paths, "crackpaths", n);
  check_positions(clusters, "crackclusters", n);

  SEXP result = Rf_protect(Rf_allocVector(VECSXP, n));
  // R_alloc'd: released by R when the call returns, also after an error.
  crack_vectors* cracks =
      reinterpret_cast<crack_vectors*>(R_alloc(static_cast<std::size_t>(n), sizeof(crack_vectors)));
  for (R_xlen_t k = 0; k < n; ++k) {
    const SEXP path = VECTOR_ELT(paths, k);
    const SEXP cluster = VECTOR_ELT(clusters, k);
    const SEXP widths = Rf_allocVector(REALSXP, XLENGTH(path) / 2);
    SET_VECTOR_ELT(result, k, widths);
    cracks[k] = crack_vectors{INTEGER(path), XLENGTH(path), INTEGER(cluster), XLENGTH(cluster),
                              REAL(widths)};
  }

  behind_barrier([=] { measure(cracks, n, how); });
  return result;
}

}  // namespace

extern "C" SEXP quarnel_widths(SEXP paths, SEXP clusters) {
  SEXP result = profiles_of(paths, clusters, local_widths);
  Rf_unprotect(1);
  return result;
}

extern "C" SEXP quarnel_measure_widths(SEXP paths, SEXP clusters, SEXP method) {
  const int how = Rf_asInteger(method);
  if (how != 1 && how != 2) Rf_error("'method' must be 1 (chord) or 2 (thickness)");
  SEXP profiles = profiles_of(paths, clusters, how == 1 ? chord_measure : local_widths);
  const R_xlen_t n = XLENGTH(profiles);
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, 4));
  SET_VECTOR_ELT(out, 0, profiles);
  for (int i = 1; i < 4; ++i) SET_VECTOR_ELT(out, i, Rf_allocVector(REALSXP, n));
  summarise(profiles, REAL(VECTOR_ELT(out, 1)), REAL(VECTOR_ELT(out, 2)),
            REAL(VECTOR_ELT(out, 3)));
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, 4));
  const char* labels[] = {"profiles", "mean", "median", "max"};
  for (int i = 0; i < 4; ++i) SET_STRING_ELT(names, i, Rf_mkChar(labels[i]));
  Rf_setAttrib(out, R_NamesSymbol, names);
  Rf_unprotect(3);
  return out;
}
