// Variants of a bike's pictures and the part models and normal and specular maps that go with
// them: a paint job "@450uxfv2016-team-red.png" brings its own "@450uxfv2016_frame-team.hm".
#include <string.h>

#include "bike/bike_internal.h"

// The part of a name after its last "/" (all of it when there is none).
static const char* leaf_of(const char* name) {
    const char* slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// A new block holding the first length bytes of a, then b and c.
static char* join_three(const char* a, size_t length, const char* b, size_t b_length,
                        const char* c) {
    size_t c_length = strlen(c);
    char* out = (char*)xmalloc((uint32_t)(length + b_length + c_length + 1));
    memcpy(out, a, length);
    memcpy(out + length, b, b_length);
    memcpy(out + length + b_length, c, c_length + 1);
    return out;
}

char* make_variant_file_name(const char* base, const char* picture, const char* extension) {
    const char* cut = strchr(leaf_of(base), '-');
    if (!cut) {
        cut = strrchr(base, '.');
        if (!cut || strchr(cut, '/')) return NULL;
    }
    const char* first = strchr(leaf_of(picture), '-');
    const char* second = first ? strchr(first + 1, '-') : NULL;
    if (!second) return NULL;
    return join_three(base, (size_t)(cut - base), first, (size_t)(second - first), extension);
}

Model* load_bike_part_model(const char* model_name, const char* picture_name, int warn) {
    if (!model_name) return NULL;
    char* variant = picture_name ? make_variant_file_name(model_name, picture_name, ".hm") : NULL;
    if (!variant) {
        Model* model = model_load(model_name);
        if (!model && warn) console_printf("Warning: Can't load %.900s", model_name);
        return model;
    }
    // The plain model is not tried here: the caller falls back to the default picture, which
    // has no variant.
    Model* model = model_load(variant);
    if (!model) {
        const char* folder_end = strrchr(picture_name, '/');
        if (folder_end) {
            const char* leaf = strrchr(variant, '/');
            leaf = leaf ? leaf + 1 : (variant[0] == '@' ? variant + 1 : variant);
            size_t folder = (size_t)(folder_end + 1 - picture_name);
            char* beside = join_three(picture_name, folder, leaf, strlen(leaf), "");
            model = model_load(beside);
            if (!model && warn)
                console_printf("Warning: Can't load %.450s or %.450s", variant, beside);
            mem_free(beside);
        } else if (warn) {
            console_printf("Warning: Can't load %.900s", variant);
        }
    }
    mem_free(variant);
    return model;
}

// Fills whichever of the two maps is still missing from name with its extension (from the
// last ".") replaced by the map endings; 1 when both are found.
static int find_maps_for(TextureId* normal, TextureId* spec, const char* name) {
    static const char* const kinds[2][3] = {{"_norm.seq", "_norm.png", "_norm.ppm"},
                                            {"_spec.seq", "_spec.png", "_spec.ppm"}};
    const char* dot = strrchr(name, '.');
    if (!dot) return 0;
    TextureId* slots[2] = {normal, spec};
    for (int kind = 0; kind < 2; kind++) {
        for (int k = 0; k < 3 && !*slots[kind]; k++) {
            char* candidate = join_three(name, (size_t)(dot - name), "", 0, kinds[kind][k]);
            *slots[kind] = texture_load(candidate);
            mem_free(candidate);
        }
    }
    return *normal && *spec;
}

void find_normal_and_spec_maps(TextureId* normal_out, TextureId* spec_out, const char* picture_name,
                               const char* default_picture_name) {
    *normal_out = 0;
    *spec_out = 0;
    if (!shaders_in_use || !picture_name) return;
    if (find_maps_for(normal_out, spec_out, picture_name)) return;
    const char* bases[2] = {picture_name, default_picture_name};
    for (const char* base : bases) {
        if (!base) continue;
        char* variant = make_variant_file_name(base, picture_name, ".foo");
        if (!variant) continue;
        int done = find_maps_for(normal_out, spec_out, variant);
        mem_free(variant);
        if (done) return;
    }
}
