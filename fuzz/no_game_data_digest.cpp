// The fuzz build makes no game data, so it accepts none: the readers under test never ask.
extern const char game_data_digest_hex[];
const char game_data_digest_hex[] = "";
