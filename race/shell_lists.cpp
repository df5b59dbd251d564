// The lists and the points-series choice the shell and the menus fill and the race reads.
#include "race/race.h"

TrackList track_list;
DemoList demo_list;
SeriesList series_list;
int32_t current_series;
int32_t active_series = -1;
int32_t active_series_event = -1;
