// A forest of binary decision trees in flat arrays, as a trained detector
// keeps it: node i of the forest tests feature var[i] (going left when the
// value is at most value[i]) or, when left[i] < 0, is a leaf with the
// probability leaf[i].  Each tree starts at its root index; children are
// forest-wide indices, always after their parent, so every walk ends.
#ifndef QUARNEL_ANALYSIS_FOREST_H
#define QUARNEL_ANALYSIS_FOREST_H

struct flat_forest {
  const int* var;
  const double* value;
  const int* left;
  const int* right;
  const double* leaf;
  const int* roots;
  int trees;
};

// The mean leaf probability over the trees for each of n rows of a
// column-major table x (feature f of row r at x[r + f * n], every var of
// the forest's `nodes` nodes below `features`); on up to `threads` threads,
// which never call R.
void forest_predict(const flat_forest& forest, const double* x, long n, int features,
                    long nodes, double* out, int threads);

#endif
