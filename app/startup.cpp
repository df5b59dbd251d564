// The program's start-up, in its order: the data, the settings, the command line, the lists,
// the window and audio, the first frame with the GL set-up, the physics world, the start race;
// then the main loop and the shutdown.
#include <GL/gl.h>
#include <ode/ode.h>
#include <stdio.h>
#include <string.h>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "net/net.h"
#include "race/race.h"
#include "sound/sound.h"
#include "terrain/terrain.h"

KoblAudio* shell_audio;

enum { FIRST_FRAME_TRIES = 162 };

void close_audio_and_window(void) {
    if (shell_audio) kobl_close_audio(shell_audio);
    shell_audio = NULL;
    if (main_window) kobl_close_gl_window(main_window);
    main_window = NULL;
}

// Double precision is what every ride, demo and peer is computed with.
static int set_up_physics_library(void) {
    dInitODE2(0);
    if (dCheckConfiguration("ODE_double_precision")) return 1;
    kobl_message_box("Problem starting Vantrel",
                     "The physics library ODE was built without double precision; Vantrel needs "
                     "the double-precision build (libode-dev).\n");
    return 0;
}

// Ends a start-up that stops before the window is of any use.
static int leave_early(int status) {
    close_audio_and_window();
    dCloseODE();
    kobl_log(NULL);
    return status;
}

static void open_window(void) {
    const CommandLineOptions* o = &command_line_options;
    int32_t mode = get_setting_choice("video_mode");
    if (mode < 0 || mode >= display_mode_list.count) mode = 0;
    int32_t width, height;
    uint32_t flags = (uint32_t)o->colour_bits & KOBL_WINDOW_COLOUR_BITS;
    if (mode == 1) {
        width = o->window_width;
        height = o->window_height;
    } else {
        // "Default Fullscreen" is 0 x 0: the desktop's own size.
        width = display_mode_list.sizes[mode][0];
        height = display_mode_list.sizes[mode][1];
        flags |= KOBL_WINDOW_FULLSCREEN;
    }
    main_window = kobl_open_gl_window("Vantrel", width, height, flags, 0, o->depth_bits, 0, 0);
    video_mode_in_use = mode;
}

// Inside the first frame the window can draw: what the driver offers, the shaders, the fixed
// GL state, the fonts and the pictures kept for the run.
static void set_up_graphics(void) {
    CommandLineOptions* o = &command_line_options;
    gl_detect_capabilities();
    kobl_log("GL_VENDOR: %s\n", gl_capabilities.vendor);
    kobl_log("GL_RENDERER: %s\n", gl_capabilities.renderer);
    kobl_log("GL_VERSION: %s\n", gl_capabilities.version);
    kobl_log("GL_EXTENSIONS: %s\n", gl_capabilities.extensions);
    shaders_available = gl_capabilities.has_fragment_shader && gl_capabilities.texture_units > 3;
    if (get_setting_choice("ground_mipmaps") == 0) o->ground_mipmaps = 0;
    o->shaders = get_setting_choice("use_shader") == 1 && shaders_available;
    if (o->shaders) o->shaders = gl_init_shaders();
    int32_t method = get_setting_choice("render_texture"); // 3, 4: "Shaders/Copy", "Direct"
    o->terrain_shaders = o->shaders && (method == 3 || method == 4);
    publish_engine_settings();

    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
    glEnable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (o->fugly) glShadeModel(GL_FLAT);
    load_fonts();
    texture_load("!@tach.png");
    texture_load("!@shifter.png");
    texture_load("!@pitboard.png");
    title_texture = texture_load("!@title.png");
}

// The world every body lives in (feet and seconds: gravity 32 ft/s^2 down) and the group of
// the joints that live one physics step; the race takes both down at shutdown. The worker
// threads that share out each tick's contact passes are made with it, sized to the cores
// (the option "worker_threads" overrides).
static void create_physics_world(void) {
    kobl_workers_start(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
}

// The start race: only when --track named a track or a demo was named; else the title screen.
static void start_first_race(void) {
    CommandLineOptions* o = &command_line_options;
    const char* track_to_load = o->track_name;
    if (o->demo_file) {
        demo_explicit_path = o->demo_file;
        if (demo_open_playback()) {
            track_to_load = demo_track_name;
            demo_close_playback();
        }
    }
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        slot_bike[slot] = NULL;
        slot_kind[slot] = SLOT_PLAYED_BACK;
        menu_lineup[slot] = 0;
    }
    standings_count = 0;
    if (!o->demo_file) menu_lineup[0] = 2;
    if (track_to_load) {
        o->track_name = NULL;
        restart_race(menu_lineup, o->demo_file != NULL, 0, 0, 1000, get_setting_choice("skill"));
    }
    // As the playback page does: the path names the demo of this one start only, or every later
    // time trial would race this demo instead of its own best lap.
    demo_explicit_path = NULL;
}

// Steps up to the option loop; -1 to go on, else the exit status.
static int read_settings_and_options(int argc, char** argv) {
    check_shape_file_digest();
    memset(server_history, 0, sizeof server_history);
    build_display_mode_list();
    detect_mmx();
    if (!mmx_available) kobl_log("This CPU does not have MMX!\n");
    command_line_options.mmx = mmx_available;
    // The level's own values, so a first start (no settings file yet) rides and saves them.
    apply_stability((int32_t)bike_setup.stability.value);
    if (shell_menu_hooks.apply_graphics_preset) shell_menu_hooks.apply_graphics_preset(0);
    build_texture_choices();
    if (shell_menu_hooks.read_config) shell_menu_hooks.read_config();
    OptionCursor cursor;
    option_cursor_init(&cursor, argc, argv);
    engine_sound_clear_streams();
    derive_engine_settings();
    switch (run_option_loop(&cursor)) {
    case OPTION_LOOP_FAILED:
        return 1;
    case OPTION_LOOP_OPEN_HOME:
        open_home_folder();
        return 0;
    }
    publish_engine_settings();
    frame_clock.lock_rate = command_line_options.lock_rate;
    frame_clock.warp = command_line_options.warp;
    return -1;
}

int run_game(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--open-home") == 0) {
        open_home_folder();
        return 0;
    }
    install_signal_handlers();
    console_clear();
    reset_command_line_options();
    if (!check_game_data()) {
        kobl_message_box("Problem starting Vantrel", "Can't find game data\n");
        kobl_log(NULL);
        return 1;
    }
    kobl_log("Vantrel version %s\n", VT_BUILD_TAG);
    if (!set_up_physics_library()) return leave_early(1);
    int status = read_settings_and_options(argc, argv);
    if (status >= 0) return leave_early(status);

    const char* const* names = list_all_files();
    if (!build_track_list(names)) {
        fprintf(stderr, "No tracks found\n");
        return leave_early(1);
    }
    build_demo_list(names);
    build_series_list(names);
    if (shell_menu_hooks.show_list_pages) shell_menu_hooks.show_list_pages();
    const char* start_track = command_line_options.track_name ? command_line_options.track_name
                                                              : get_setting_text("track");
    int32_t track_index = find_track_folder(start_track);
    if (track_index >= 0) set_setting_choice("track", track_index);

    open_window();
    if (!main_window) return leave_early(1);
    set_fatal_cleanup(close_audio_and_window);
    if (command_line_options.record_audio) {
        if (!open_audio_capture(command_line_options.record_audio)) return leave_early(1);
        shell_audio =
            kobl_open_readback_audio(main_window, CAPTURE_AUDIO_RATE, CAPTURE_SAMPLES_PER_TICK);
    } else if (!command_line_options.no_sound) {
        shell_audio = kobl_open_audio(main_window);
    }
    engine_sound_set_audio(shell_audio);

    // The GL capabilities can be asked only inside a frame the window can draw.
    KoblFrame* frame = NULL;
    for (int tries = 0; tries < FIRST_FRAME_TRIES && !quit_requested; tries++) {
        if ((frame = kobl_begin_frame(main_window))) break;
        kobl_sleep(0, 62500);
    }
    int started = 0;
    if (frame) {
        set_up_graphics();
        started = kobl_end_frame(main_window);
        if (!started) kobl_log("The first frame could not be shown\n");
    } else {
        kobl_log("The window never became drawable\n");
    }
    if (started) {
        loop_state.cursor_axes[0] = kobl_open_axis(main_window, "cursor-x");
        loop_state.cursor_axes[1] = kobl_open_axis(main_window, "cursor-y");
        bind_controls();
        create_physics_world();
        start_first_race();
        screen_width = command_line_options.window_width;
        screen_height = command_line_options.window_height;
        menu_page = command_line_options.server_address ? MENU_CLOSED : MENU_MAIN;
        frame_clock_start(&frame_clock, read_platform_time());
        kobl_log("Entering the main loop\n");
        run_main_loop();
    }
    shut_down();
    // A window that never drew or a first frame that failed is a failed start; a close request
    // that came first is not.
    return started || quit_requested ? 0 : 1;
}
