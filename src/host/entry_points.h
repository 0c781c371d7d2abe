// Every routine that R calls through .Call, declared once.  Each file that
// defines one includes this header, so a definition whose arguments differ
// from its declaration does not compile; init.cpp registers them all with
// the argument counts read off these declarations.
#ifndef QUARNEL_HOST_ENTRY_POINTS_H
#define QUARNEL_HOST_ENTRY_POINTS_H

#include "r_api.h"

extern "C" {

// The analysis and the reader (host/entry.cpp, image/rbmp.cpp).
SEXP quarnel(SEXP image, SEXP w, SEXP threshold, SEXP alpha, SEXP beta, SEXP min_size);
// The threads of the next analyses (host/entry.cpp); returns the previous count.
SEXP quarnel_set_threads(SEXP threads);
SEXP rbmp(SEXP file, SEXP width, SEXP offset_x, SEXP height, SEXP offset_y);

// Crack widths of a result (host/widths_entry.cpp).
SEXP quarnel_widths(SEXP paths, SEXP clusters);
SEXP quarnel_measure_widths(SEXP paths, SEXP clusters, SEXP method);

// The crack network of every cluster, and the bare skeletons for the tests
// (host/network_entry.cpp).
SEXP quarnel_network(SEXP clusters);
SEXP quarnel_skeleton(SEXP clusters);
SEXP quarnel_centre_paths(SEXP paths, SEXP clusters);

// The all-format reader's BMP and file-kind helpers (image/read_image_entry.cpp).
SEXP quarnel_file_kind(SEXP file);
SEXP quarnel_bmp_image(SEXP file, SEXP allow_truncated);
SEXP quarnel_packed_grey(SEXP raster);

// The cluster census before any search (host/census_entry.cpp).
SEXP quarnel_census(SEXP image, SEXP w, SEXP threshold);

// Internal: arms a progress hook for the next analysis call
// (host/progress_hook.cpp).
SEXP quarnel_progress_hook(SEXP function, SEXP interval);

// Internal: probes for the tests and the bench (host/probes.cpp,
// host/search_probes.cpp).
SEXP quarnel_gewicht(SEXP a, SEXP b, SEXP f, SEXP alpha, SEXP beta);
SEXP quarnel_poll_probe(SEXP f, SEXP where);
SEXP quarnel_search_count();
SEXP quarnel_search_pruning(SEXP on);
SEXP quarnel_search_work_bound(SEXP factor);
SEXP quarnel_search_work_peak();
SEXP quarnel_search_pops();
SEXP quarnel_time_searches(SEXP image, SEXP w, SEXP threshold, SEXP alpha, SEXP beta,
                           SEXP cluster, SEXP sources, SEXP floor_only);
SEXP quarnel_literal_stage(SEXP image, SEXP w, SEXP threshold, SEXP alpha, SEXP beta,
                           SEXP cluster);

// Internal: 8-connected components of a mask, for the automatic threshold
// (host/components_entry.cpp).
SEXP quarnel_components(SEXP mask, SEXP w);
// Internal: grey-value closing with a square, for the automatic threshold's
// background (host/closing_entry.cpp).
SEXP quarnel_closing(SEXP values, SEXP w, SEXP k);
// Internal: the default detector's multi-scale dark-line response
// (host/ridge_entry.cpp).
SEXP quarnel_ridge(SEXP values, SEXP w, SEXP sigmas, SEXP edge, SEXP threads, SEXP log);
SEXP quarnel_ridge_lines(SEXP values, SEXP w, SEXP sigmas, SEXP edge, SEXP threads, SEXP log);
SEXP quarnel_straight_runs(SEXP mask, SEXP w, SEXP n_dir, SEXP threads, SEXP min_run);
// Internal: the default detector's candidate clusters and its evidence image
// (host/clusters_entry.cpp).
SEXP quarnel_ridge_clusters(SEXP units, SEXP w, SEXP cuts, SEXP exclude);
SEXP quarnel_ridge_evidence(SEXP units, SEXP labels, SEXP kept, SEXP level, SEXP threads);
// Internal: the per-pixel features of the trained detector
// (host/features_entry.cpp).
SEXP quarnel_features(SEXP values, SEXP w, SEXP threads);
// Internal: the trained detector's forest on feature rows
// (host/forest_entry.cpp).
SEXP quarnel_forest_predict(SEXP x, SEXP var, SEXP value, SEXP left, SEXP right,
                            SEXP leaf, SEXP roots, SEXP threads);
// Internal: the least-cost path that bridges two crack fragments
// (host/bridges_entry.cpp).
SEXP quarnel_bridge_path(SEXP cost, SEXP w, SEXP labels, SEXP group, SEXP ends, SEXP box);
}

#endif
