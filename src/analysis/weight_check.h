#ifndef QUARNEL_ANALYSIS_WEIGHT_CHECK_H
#define QUARNEL_ANALYSIS_WEIGHT_CHECK_H

// Throws analysis_error if a step between two 8-adjacent crack pixels of the
// grid has a negative weight: with such a step the path search need not
// come to an end.  Weights of zero and NaN weights (which never relax a
// step) are accepted.
void check_step_weights();

#endif
