// Generator step: the object files of every default track, placed along its course from the
// layout module and stood on the ground the tracks step wrote: the starting gate and timing
// gates, the statues, billboards, flaggers, lighting, TV cameras and the map picture.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/gen.h"
#include "tools/gen_track_objects.h"
#include "tools/gen_tracks.h"

namespace {

const int32_t GATE_SPOTS = 40;
const float SPOT_PITCH = 2.5f;      // feet between the riders of the front row
const float GATE_SPACING = 100.0f;  // feet of course between timing gates
const float START_GATE_STEP = 3.0f; // the gate drops 3 ft in front of its rider

struct Place {
    float x, z;
};

struct Gate {
    float x, z, dx, dz, radius;
    float along; // of the lap (the start chute's gate: of the start line)
};

struct Course {
    const TrackLayout* layout;
    Heightfield* ground;
    std::vector<Gate> gates; // 0 the finish line, then along the lap, the start chute's last
    float join_along;        // where the start line meets the lap
    std::string text;        // the file being written
};

void add_text(Course* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add_text(Course* c, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    c->text += line;
}

int publish_text(Course* c, const char* file) {
    std::string name = std::string(c->layout->folder) + "/" + file;
    int ok = gen_write_file(name.c_str(), c->text.data(), (uint32_t)c->text.size());
    c->text.clear();
    return ok;
}

float ground_at(const Course* c, float x, float z) {
    return terrain_height_at(c->ground, x, z);
}

// The game's heading of a direction (cos h, sin h) in (x, z): a bike turned by it faces that way.
float rider_heading(float h) {
    return atan2f(-cosf(h), -sinf(h));
}

// Clear of every stretch of the course by margin feet beyond its riding surface.
int clear_of_course(const Course* c, float x, float z, float margin) {
    for (const TrackLine* line : {&c->layout->lap_line, &c->layout->start_line})
        for (int32_t i = 0; i < line->count; i++) {
            const TrackPoint& p = line->points[i];
            float reach = 0.5f * p.width + margin;
            float dx = x - p.x, dz = z - p.z;
            if (dx * dx + dz * dz < reach * reach) return 0;
        }
    float size = c->ground->field_size;
    return x > 20 && z > 20 && x < size - 20 && z < size - 20;
}

// A point beside the course: side > 0 to the left of the way riders go.
Place beside(const TrackPoint& p, float side) {
    return Place{p.x - side * sinf(p.heading), p.z + side * cosf(p.heading)};
}

const TrackPoint* nearest_point(const TrackLine* line, float x, float z) {
    const TrackPoint* best = &line->points[0];
    float best_d = 1e30f;
    for (int32_t i = 0; i < line->count; i++) {
        float dx = line->points[i].x - x, dz = line->points[i].z - z;
        if (dx * dx + dz * dz < best_d) best_d = dx * dx + dz * dz, best = &line->points[i];
    }
    return best;
}

Gate gate_at(const TrackPoint& p) {
    return Gate{p.x, p.z, cosf(p.heading), sinf(p.heading), 0.5f * p.width + 8.0f, p.along};
}

// Gate 0 on the finish line, then one every GATE_SPACING feet round the lap, and last the
// start chute's gate, which only the first lap passes.
void place_gates(Course* c) {
    const TrackLine* lap = &c->layout->lap_line;
    const TrackPoint& last = lap->points[lap->count - 1];
    float length = last.along + hypotf(lap->points[0].x - last.x, lap->points[0].z - last.z);
    int32_t count = (int32_t)floorf(length / GATE_SPACING + 0.5f);
    float step = length / (float)count;
    c->gates.push_back(gate_at(lap->points[0]));
    int32_t i = 0;
    for (int32_t k = 1; k < count; k++) {
        while (i + 1 < lap->count && lap->points[i + 1].along <= step * (float)k) i++;
        c->gates.push_back(gate_at(lap->points[i]));
    }
    const TrackLine* start = &c->layout->start_line;
    float from = nearest_point(start, c->layout->gate_x, c->layout->gate_z)->along;
    float to = start->points[start->count - 1].along;
    float at = from + fmaxf(25.0f, 0.6f * (to - from));
    const TrackPoint* chute = &start->points[start->count - 1];
    for (int32_t k = 0; k < start->count; k++)
        if (start->points[k].along >= at) {
            chute = &start->points[k];
            break;
        }
    c->gates.push_back(gate_at(*chute));
    // A chute that meets the lap just before the finish line gives a first lap of the chute
    // and then the whole lap; one that meets it later skips the lap's gates before the join.
    const TrackPoint& end = start->points[start->count - 1];
    c->join_along = nearest_point(lap, end.x, end.z)->along;
    if (length - c->join_along < GATE_SPACING) c->join_along = 0;
}

int write_timing_gates(Course* c) {
    const TrackLayout* t = c->layout;
    float fx = cosf(t->gate_heading), fz = sinf(t->gate_heading);
    add_text(c, "startinggate:\n");
    for (int32_t k = 0; k < GATE_SPOTS; k++) {
        float side = ((float)k - 0.5f * (float)(GATE_SPOTS - 1)) * SPOT_PITCH;
        float x = t->gate_x - START_GATE_STEP * fx - side * fz;
        float z = t->gate_z - START_GATE_STEP * fz + side * fx;
        add_text(c, "[%f %f %f] %f\n", x, 0.0f, z, rider_heading(t->gate_heading));
    }
    add_text(c, "checkpoints:\n");
    for (const Gate& g : c->gates)
        add_text(c, "%f [%f %f %f] [%f %f %f]\n", g.radius, g.x, ground_at(c, g.x, g.z) + 3.0f, g.z,
                 g.dx, 0.0f, g.dz);
    // The first lap: the chute's gate, then the lap's gates from where the chute joins it.
    int32_t chute = (int32_t)c->gates.size() - 1;
    add_text(c, "firstlap:\n%d ", chute);
    for (int32_t k = 1; k < chute; k++)
        if (c->gates[k].along > c->join_along + 10.0f) add_text(c, "%d ", k);
    add_text(c, "0 \nnormallap:\n");
    for (int32_t k = 1; k < chute; k++) add_text(c, "%d ", k);
    add_text(c, "0 \n");
    return publish_text(c, "timing_gates");
}

void add_statue_line(Course* c, Place p, float heading, const char* what) {
    add_text(c, "[%f %f %f] %f @%s.hm @%s.ppm @%s.shp\n", p.x, 0.0f, p.z, heading, what, what,
             what);
}

// Hay bales round the outside of every turn, tuff blocks on its inside, banners along the
// finish straight facing the riders.
int write_statues(Course* c) {
    const TrackLine* lap = &c->layout->lap_line;
    float next_bale = 0, next_block = 0, next_banner = 0;
    for (int32_t i = 0; i < lap->count; i++) {
        const TrackPoint& p = lap->points[i];
        float along_heading = -p.heading;
        if (fabsf(p.curvature) > 1.0f / 150.0f) {
            float inward = p.curvature > 0 ? 1.0f : -1.0f;
            Place bale = beside(p, -inward * (0.5f * p.width + 5.0f));
            if (p.along >= next_bale && clear_of_course(c, bale.x, bale.z, 3.0f)) {
                add_statue_line(c, bale, along_heading, "haybale");
                next_bale = p.along + 12.0f;
            }
            Place block = beside(p, inward * (0.5f * p.width + 2.5f));
            if (p.along >= next_block && clear_of_course(c, block.x, block.z, 1.5f)) {
                add_statue_line(c, block, along_heading, "tuffblock");
                next_block = p.along + 30.0f;
            }
        } else if (p.feature == FEATURE_FINISH && p.along >= next_banner) {
            for (float side : {1.0f, -1.0f}) {
                Place b = beside(p, side * (0.5f * p.width + 9.0f));
                if (!clear_of_course(c, b.x, b.z, 4.0f)) continue;
                add_text(c, "[%f %f %f] %f @banner.hm @banner.ppm null\n", b.x, 0.0f, b.z,
                         atan2f(p.x - b.x, p.z - b.z));
            }
            next_banner = p.along + 45.0f;
        }
    }
    return publish_text(c, "statues");
}

float unit(uint32_t h) {
    return (float)(gen_hash32(h) & 0xFFFF) / 65535.0f;
}

// Pines scattered over the land, the crowd along the finish straight, flags along the chute.
int write_billboards(Course* c) {
    float size = c->ground->field_size;
    int32_t cells = (int32_t)(size / 60.0f);
    for (int32_t j = 0; j < cells; j++)
        for (int32_t i = 0; i < cells; i++) {
            uint32_t h = (uint32_t)(j * 977 + i);
            if (unit(h) > 0.35f) continue;
            float x = (i + unit(h + 1)) * 60.0f, z = (j + unit(h + 2)) * 60.0f;
            if (!clear_of_course(c, x, z, 25.0f)) continue;
            add_text(c, "[%f %f %f] %f %f @billboards/pine.h7\n", x, 0.0f, z,
                     25.0f + 15.0f * unit(h + 3), 0.5f);
        }
    const TrackLine* lap = &c->layout->lap_line;
    float next = 0;
    for (int32_t i = 0; i < lap->count; i++) {
        const TrackPoint& p = lap->points[i];
        if (p.feature != FEATURE_FINISH || p.along < next) continue;
        for (float side : {1.0f, -1.0f}) {
            Place b = beside(p, side * (0.5f * p.width + 20.0f));
            if (clear_of_course(c, b.x, b.z, 10.0f))
                add_text(c, "[%f %f %f] %f %f @billboards/crowd.h7\n", b.x, 0.0f, b.z, 5.0f, 2.0f);
        }
        next = p.along + 16.0f;
    }
    const TrackLine* start = &c->layout->start_line;
    next = 0;
    int32_t flag = 0;
    for (int32_t i = 0; i < start->count; i++) {
        const TrackPoint& p = start->points[i];
        if (p.along < next) continue;
        Place b = beside(p, (flag & 1 ? 1.0f : -1.0f) * (0.5f * p.width + 8.0f));
        if (clear_of_course(c, b.x, b.z, 4.0f))
            add_text(c, "[%f %f %f] %f %f @billboards/flag-%s.h7\n", b.x, 0.0f, b.z, 8.0f, 1.0f,
                     flag & 2 ? "blue" : "red");
        flag++;
        next = p.along + 50.0f;
    }
    return publish_text(c, "billboards");
}

// The starter at the end of the gate walks off after the start; the finish flagger stands at
// the line; a course flagger beside every fourth gate watches the gates around him.
int write_flaggers(Course* c) {
    const TrackLayout* t = c->layout;
    float fx = cosf(t->gate_heading), fz = sinf(t->gate_heading);
    float end = 0.5f * (float)GATE_SPOTS * SPOT_PITCH + 8.0f;
    add_text(c, "[%f %f %f] [%f %f %f] %f %f %f", t->gate_x + 2 * fx + end * fz, 0.0f,
             t->gate_z + 2 * fz - end * fx, t->gate_x + 2 * fx + (end + 20) * fz, 0.0f,
             t->gate_z + 2 * fz - (end + 20) * fx, 6.0f, 0.5f, 2.0f);
    for (int k = 1; k <= 5; k++) add_text(c, " @flaggers/starter%d.h7", k);
    const TrackPoint& finish = t->lap_line.points[0];
    Place f = beside(finish, -(0.5f * finish.width + 6.0f));
    add_text(c, "\n[%f %f %f] %f %f", f.x, 0.0f, f.z, 6.0f, 0.5f);
    for (int k = 1; k <= 4; k++) add_text(c, " @flaggers/finish%d.h7", k);
    add_text(c, "\n");
    int32_t lap_gates = (int32_t)c->gates.size() - 1;
    for (int32_t k = 2; k + 1 < lap_gates; k += 4) {
        const TrackPoint* p = nearest_point(&t->lap_line, c->gates[k].x, c->gates[k].z);
        Place s = beside(*p, 0.5f * p->width + 6.0f);
        if (!clear_of_course(c, s.x, s.z, 3.0f)) continue;
        add_text(c, "[%f %f %f] %f %f %d %d %d %d @flaggers/idle.h7 @flaggers/waving.h7\n", s.x,
                 0.0f, s.z, 6.0f, 0.5f, k - 1, k, k + 1, -1);
    }
    return publish_text(c, "flaggers");
}

int write_lighting(Course* c) {
    const TrackLayout* t = c->layout;
    const float* s = t->sun_vector;
    add_text(c, "sun_vector [%f %f %f]\n", s[0], s[1], s[2]);
    add_text(c, "sun_color [%f %f %f]\n", t->sun_color[0], t->sun_color[1], t->sun_color[2]);
    add_text(c, "ambient [%f %f %f]\n", t->ambient[0], t->ambient[1], t->ambient[2]);
    add_text(c, "global_ambient [0.2 0.2 0.2]\nnear_plane 0.25\nfar_plane 6000\n");
    add_text(c, "fog [0.78 0.82 0.88] 0.00025\n");
    // The sky faces keep every level ("!"): they fill the screen, and a level less would blur
    // the clouds at the default model texture detail.
    static const char* const faces[6][3] = {{"sky_n", "!", "n"}, {"sky_e", "!", "e"},
                                            {"sky_s", "!", "s"}, {"sky_w", "!", "w"},
                                            {"sky_u", "!", "u"}, {"sky_env", "", "env"}};
    for (const auto& face : faces) add_text(c, "%s %s@sky-%s.ppm\n", face[0], face[1], face[2]);
    add_text(c, "flare_element [0 1] [1 1 0.9] 6 @flare-glow.h7\n"
                "flare_element [0.5 0.6] [0.8 0.9 1] 1.5 @flare-ring.h7\n"
                "flare_element [1.3 0.3] [0.6 0.8 1] 0.8 @flare-ring.h7\n");
    add_text(c, "flare_vector [%f %f %f]\n", s[0], s[1], s[2]);
    return publish_text(c, "lighting");
}

// A camera high beside every third gate; each gate is filmed by the camera nearest to it.
int write_cameras(Course* c) {
    std::vector<Place> cameras;
    int32_t lap_gates = (int32_t)c->gates.size() - 1;
    for (int32_t k = 0; k < lap_gates; k += 3) {
        const TrackPoint* p = nearest_point(&c->layout->lap_line, c->gates[k].x, c->gates[k].z);
        for (float side : {-1.0f, 1.0f}) {
            Place at = beside(*p, side * (0.5f * p->width + 25.0f));
            if (!clear_of_course(c, at.x, at.z, 10.0f)) continue;
            cameras.push_back(at);
            break;
        }
    }
    std::vector<std::vector<int32_t>> filmed(cameras.size());
    for (int32_t g = 0; g < (int32_t)c->gates.size() && !cameras.empty(); g++) {
        size_t best = 0;
        float best_d = 1e30f;
        for (size_t k = 0; k < cameras.size(); k++) {
            float d = hypotf(cameras[k].x - c->gates[g].x, cameras[k].z - c->gates[g].z);
            if (d < best_d) best_d = d, best = k;
        }
        filmed[best].push_back(g);
    }
    for (size_t k = 0; k < cameras.size(); k++) {
        if (!filmed[k].empty()) {
            add_text(c, "gate");
            for (int32_t g : filmed[k]) add_text(c, " %d", g);
            add_text(c, "\n");
        }
        add_text(c, "fov 55\nautofovsize 25\naddcamera %f %f %f\n", cameras[k].x, 14.0f,
                 cameras[k].z);
    }
    return publish_text(c, "cameras");
}

// The course from above, x to the right and z downward, dirt on grass.
int write_map(Course* c) {
    const int32_t side = 256;
    float scale = (float)side / c->ground->field_size;
    std::vector<uint8_t> rgb((size_t)side * side * 3);
    for (size_t k = 0; k < rgb.size(); k += 3) rgb[k] = 70, rgb[k + 1] = 110, rgb[k + 2] = 50;
    for (const TrackLine* line : {&c->layout->lap_line, &c->layout->start_line})
        for (int32_t i = 0; i < line->count; i++) {
            const TrackPoint& p = line->points[i];
            float r = fmaxf(1.0f, 0.5f * p.width * scale);
            int32_t cx = (int32_t)(p.x * scale), cz = (int32_t)(p.z * scale);
            for (int32_t z = cz - (int32_t)r - 1; z <= cz + (int32_t)r + 1; z++)
                for (int32_t x = cx - (int32_t)r - 1; x <= cx + (int32_t)r + 1; x++) {
                    if (x < 0 || z < 0 || x >= side || z >= side) continue;
                    if (hypotf((float)(x - cx), (float)(z - cz)) > r) continue;
                    // The writer takes the bottom row first.
                    uint8_t* px = &rgb[((size_t)(side - 1 - z) * side + x) * 3];
                    px[0] = 160, px[1] = 120, px[2] = 80;
                }
        }
    std::string name = std::string(c->layout->folder) + "/map.png";
    std::string scratch = gen_scratch_path(name.c_str());
    return write_png_rgb(scratch.c_str(), rgb.data(), side, side) &&
           gen_publish_scratch(scratch.c_str(), name.c_str());
}

int write_course(const TrackLayout* layout) {
    Course c;
    c.layout = layout;
    c.ground = (Heightfield*)calloc(1, sizeof(Heightfield));
    std::string folder = std::string(gen_output_folder()) + layout->folder;
    int ok = terrain_load(c.ground, folder.c_str(), 1);
    if (ok) {
        place_gates(&c);
        ok = write_timing_gates(&c) && write_statues(&c) && write_billboards(&c) &&
             write_flaggers(&c) && write_lighting(&c) && write_cameras(&c) && write_map(&c);
    }
    terrain_free(c.ground);
    free(c.ground);
    return ok;
}

} // namespace

std::string gen_scratch_path(const char* name) {
    std::string path = std::string(gen_output_folder()) + ".gen-objects/" + name;
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    return path;
}

int gen_track_objects(void) {
    static const double hay[4][4] = {
        {-1.5, 0.75, 0, 0.75}, {-0.5, 0.75, 0, 0.75}, {0.5, 0.75, 0, 0.75}, {1.5, 0.75, 0, 0.75}};
    double block[6][4];
    for (int i = 0; i < 6; i++) {
        block[i][0] = -2.5 + i, block[i][1] = 0.8, block[i][2] = 0, block[i][3] = 0.8;
    }
    int ok = gen_track_art() && gen_write_shape("haybale.shp", hay, 4, 0.8, 6000, 600) &&
             gen_write_shape("tuffblock.shp", block, 6, 0.4, 20000, 1500);
    for (const char* const* name = track_layout_names(); ok && *name; name++)
        ok = write_course(track_layout(*name));
    // The scratch folders are empty once every file is published.
    std::string base = std::string(gen_output_folder()) + ".gen-objects";
    for (const char* folder : {"billboards", "flaggers"}) rmdir((base + "/" + folder).c_str());
    for (const char* const* name = track_layout_names(); *name; name++)
        rmdir((base + "/" + *name).c_str());
    rmdir(base.c_str());
    return ok;
}
