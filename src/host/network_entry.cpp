// The entry points for the crack network, read from a result's clusters:
//
//   .Call("quarnel_network", crackclusters, PACKAGE = "quarnel")
//   .Call("quarnel_skeleton", crackclusters, PACKAGE = "quarnel")
//
// The first returns list(crack, kind, length, mean_width, median_width,
// max_width, pixels, junctions): one element per branch of every cluster's
// network, cluster by cluster, pixels being integer vectors of 1-based x, y
// pairs from one end to the other; junctions is list(crack, x, y, degree,
// width), one element per junction, x and y 1-based.
// The second returns the unpruned skeleton of each cluster as such a vector.
//
//   .Call("quarnel_centre_paths", crackpaths, crackclusters, PACKAGE = "quarnel")
//
// returns every path with each pixel moved to its nearest pixel of the
// cluster's network, as such vectors.
#include <string>
#include <vector>

#include "../analysis/hooks.h"
#include "../analysis/network.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"
#include "named_list.h"
#include "positions.h"

namespace {

// The branches or skeletons of the last call, kept natively until the R vectors are
// made, so that an R allocation failure leaks nothing: the next call empties
// them.
std::vector<crack_net> networks;
std::vector<std::vector<punkt>> skeletons;

struct cluster_view {
  const int* xy;
  R_xlen_t count;
};

template <class F>
void each_cluster(const cluster_view* clusters, R_xlen_t n, F&& f) {
  for (R_xlen_t k = 0; k < n; ++k) {
    poll_interrupt();
    try {
      f(positions(clusters[k].xy, clusters[k].count));
    } catch (const analysis_error& e) {
      throw analysis_error("crack " + std::to_string(static_cast<long long>(k) + 1) + ": " +
                           e.what());
    }
  }
}

SEXP pixel_vector(const std::vector<punkt>& pixels) {
  SEXP v = Rf_allocVector(INTSXP, 2 * static_cast<R_xlen_t>(pixels.size()));
  int* out = INTEGER(v);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    out[2 * i] = pixels[i].x + 1;
    out[2 * i + 1] = pixels[i].y + 1;
  }
  return v;
}

// Runs f on every cluster in the native phase; R errors only before or after.
template <class F>
void run_on_clusters(SEXP clusters, F&& f) {
  const R_xlen_t n = XLENGTH(clusters);
  cluster_view* views =
      reinterpret_cast<cluster_view*>(R_alloc(static_cast<std::size_t>(n), sizeof(cluster_view)));
  for (R_xlen_t k = 0; k < n; ++k) {
    const SEXP v = VECTOR_ELT(clusters, k);
    views[k] = cluster_view{INTEGER(v), XLENGTH(v)};
  }
  behind_barrier([&] { each_cluster(views, n, f); });
}

}  // namespace

extern "C" SEXP quarnel_network(SEXP clusters) {
  check_positions(clusters, "crackclusters", list_argument(clusters, "crackclusters"));
  networks.clear();
  run_on_clusters(clusters, [](const std::vector<punkt>& cluster) {
    networks.push_back(crack_network(cluster));
  });
  R_xlen_t total = 0, joints = 0;
  for (const auto& net : networks) {
    total += static_cast<R_xlen_t>(net.branches.size());
    joints += static_cast<R_xlen_t>(net.junctions.size());
  }

  const char* names[] = {"crack", "kind", "length", "mean_width", "median_width",
                         "max_width", "pixels", "junctions"};
  SEXP out = Rf_protect(named_list(names, 8));
  SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, total));
  SET_VECTOR_ELT(out, 1, Rf_allocVector(INTSXP, total));
  for (int i = 2; i < 6; ++i) SET_VECTOR_ELT(out, i, Rf_allocVector(REALSXP, total));
  SET_VECTOR_ELT(out, 6, Rf_allocVector(VECSXP, total));
  const char* junction_names[] = {"crack", "x", "y", "degree", "width"};
  SEXP junctions = named_list(junction_names, 5);
  SET_VECTOR_ELT(out, 7, junctions);
  SET_VECTOR_ELT(junctions, 0, Rf_allocVector(INTSXP, joints));
  SET_VECTOR_ELT(junctions, 1, Rf_allocVector(REALSXP, joints));
  SET_VECTOR_ELT(junctions, 2, Rf_allocVector(REALSXP, joints));
  SET_VECTOR_ELT(junctions, 3, Rf_allocVector(INTSXP, joints));
  SET_VECTOR_ELT(junctions, 4, Rf_allocVector(REALSXP, joints));
  R_xlen_t row = 0, joint = 0;
  for (std::size_t k = 0; k < networks.size(); ++k) {
    for (const crack_branch& br : networks[k].branches) {
      INTEGER(VECTOR_ELT(out, 0))[row] = static_cast<int>(k) + 1;
      INTEGER(VECTOR_ELT(out, 1))[row] = br.kind;
      REAL(VECTOR_ELT(out, 2))[row] = br.length;
      REAL(VECTOR_ELT(out, 3))[row] = br.mean_width;
      REAL(VECTOR_ELT(out, 4))[row] = br.median_width;
      REAL(VECTOR_ELT(out, 5))[row] = br.max_width;
      SET_VECTOR_ELT(VECTOR_ELT(out, 6), row, pixel_vector(br.pixels));
      ++row;
    }
    for (const crack_junction& j : networks[k].junctions) {
      INTEGER(VECTOR_ELT(junctions, 0))[joint] = static_cast<int>(k) + 1;
      REAL(VECTOR_ELT(junctions, 1))[joint] = j.x + 1;
      REAL(VECTOR_ELT(junctions, 2))[joint] = j.y + 1;
      INTEGER(VECTOR_ELT(junctions, 3))[joint] = j.degree;
      REAL(VECTOR_ELT(junctions, 4))[joint] = j.width;
      ++joint;
    }
  }
  networks.clear();
  Rf_unprotect(1);
  return out;
}

extern "C" SEXP quarnel_centre_paths(SEXP paths, SEXP clusters) {
  if (TYPEOF(paths) != VECSXP) Rf_error("'crackpaths' must be a list");
  if (TYPEOF(clusters) != VECSXP) Rf_error("'crackclusters' must be a list");
  const R_xlen_t n = XLENGTH(paths);
  check_positions(paths, "crackpaths", n);
  check_positions(clusters, "crackclusters", n);
  cluster_view* views =
      reinterpret_cast<cluster_view*>(R_alloc(static_cast<std::size_t>(n), sizeof(cluster_view)));
  for (R_xlen_t k = 0; k < n; ++k) {
    const SEXP v = VECTOR_ELT(paths, k);
    views[k] = cluster_view{INTEGER(v), XLENGTH(v)};
  }
  skeletons.clear();
  R_xlen_t k = 0;
  run_on_clusters(clusters, [&](const std::vector<punkt>& cluster) {
    skeletons.push_back(centre_line_path(cluster, positions(views[k].xy, views[k].count)));
    ++k;
  });
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(skeletons.size())));
  for (std::size_t i = 0; i < skeletons.size(); ++i)
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), pixel_vector(skeletons[i]));
  skeletons.clear();
  Rf_unprotect(1);
  return out;
}

extern "C" SEXP quarnel_skeleton(SEXP clusters) {
  check_positions(clusters, "crackclusters", list_argument(clusters, "crackclusters"));
  skeletons.clear();
  run_on_clusters(clusters, [](const std::vector<punkt>& cluster) {
    skeletons.push_back(skeleton_pixels(cluster));
  });
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(skeletons.size())));
  for (std::size_t k = 0; k < skeletons.size(); ++k)
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(k), pixel_vector(skeletons[k]));
  skeletons.clear();
  Rf_unprotect(1);
  return out;
}
