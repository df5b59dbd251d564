// The points series until it is built: no series to score.
#include "race/race_internal.h"

void record_series_result(void) {}
int read_points_series(const char*, PointsSeries*) {
    return 0;
}
