// The points series the scoring reads up from the shell and the menus: the series list built at
// start-up and the series pages' active series and event. Like shell_settings.cpp, the one
// place where these are read from above.
#include "race/points_series.h"

void record_series_result(void) {
    score_active_series(series_list.series, series_list.count, &active_series,
                        &active_series_event);
}
