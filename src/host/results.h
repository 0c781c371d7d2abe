// Result records, the three result collections and the collectors that fill
// them while the analysis runs.
//
// The collectors keep every position natively (1-based, as R receives it);
// the R vectors are made only when the result list is built.  The number of
// clusters an image may hold is then bounded by memory alone, not by the
// depth of R's protection stack, and no R allocation can fail while the
// analysis holds native memory.
#ifndef QUARNEL_HOST_RESULTS_H
#define QUARNEL_HOST_RESULTS_H

#include <vector>

#include "../analysis/state.h"

// One crack's summary; positions 1-based.
struct s_crack {
  float length;
  int size;
  int start_x;
  int start_y;
  int end_x;
  int end_y;
};

// One crack path, from start to end: x + 1 and y + 1 of each point in turn.
struct s_crackline {
  std::vector<int> punkte;
};

// One cluster's pixels in fill order: x + 1 and y + 1 of each pixel in turn.
struct s_crackcluster {
  std::vector<int> punkte;
};

extern std::vector<s_crack> cracks;
extern std::vector<s_crackline> cracklines;
extern std::vector<s_crackcluster> crackcluster;

// Appends the summary of a crack of the given length whose cluster has
// `size` pixels.
void printCrack(float length, int size, punkt& start, punkt& end);
// Appends a cluster, in the order of the list.
void printPoints(const std::vector<punkt>& cluster);
// Appends a path, taking the points off the stack (its back is the top) top
// first; the stack is empty afterwards.
void printCrackLine(std::vector<punkt>& path);

// Sets the three collections to size 0, keeping their storage.
void clear_collections();

#endif
