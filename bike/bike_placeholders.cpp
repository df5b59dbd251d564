// Stand-ins for the bike's roost, ruts and setup until they are built: the particles get their
// billboards but never fly, no rut is dug and the setup pages change nothing.
#include "bike/bike.h"
#include "race/race.h"

void roost_pool_init(void) {
    for (int32_t i = 0; i < 2000; i++) add_billboard(0, 0, 0, 1, 1, NULL);
}
void roost_pool_reset(void) {}
void bike_spawn_roost(Bike*, int32_t) {}
void roost_update(void) {}
void bike_make_ruts(Bike*) {}
void apply_bike_setup(Bike*) {}
