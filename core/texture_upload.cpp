// Every OpenGL texture of the game is made here from a mip chain: wrap, filters, border colour,
// optional driver compression, the levels, and the running count of texture memory.
#include "core/core_internal.h"

uint32_t texture_memory_bytes;

// What one level really took: the driver's compressed size when it did compress it (Mesa may
// keep a "compressed" texture uncompressed), else its plain bytes.
static uint32_t level_bytes(int32_t level, int32_t width, int32_t height, int32_t bytes_per_pixel,
                            int compressed) {
    if (compressed) {
        GLint is_compressed = 0, size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_ARB, &is_compressed);
        if (is_compressed) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB,
                                     &size);
            return (uint32_t)size;
        }
    }
    return (uint32_t)width * (uint32_t)height * (uint32_t)bytes_per_pixel;
}

// Sends level 0 and, unless level0_only, every smaller level down to 1x1 from where the chain
// keeps it, into the bound texture; the bytes they took.
static uint32_t send_levels(const MipChainImage* pixels, int32_t width, int32_t height,
                            int32_t bytes_per_pixel, GLint internal_format, int level0_only,
                            int compressed) {
    GLenum format = bytes_per_pixel == 3 ? GL_RGB : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t bytes = 0;
    int32_t w = width, h = height, level = 0;
    const uint8_t* at = pixels;
    for (;;) {
        int32_t uw = w > 0 ? w : 1, uh = h > 0 ? h : 1;
        glTexImage2D(GL_TEXTURE_2D, level, internal_format, uw, uh, 0, format, GL_UNSIGNED_BYTE,
                     at);
        bytes += level_bytes(level, uw, uh, bytes_per_pixel, compressed);
        if (level0_only) break;
        at += (size_t)uw * uh * bytes_per_pixel;
        w /= 2;
        h /= 2;
        if (w == 0 && h == 0) break;
        level++;
    }
    return bytes;
}

TextureId upload_texture(const MipChainImage* pixels, int32_t width, int32_t height,
                         int32_t bytes_per_pixel, int32_t flags) {
    int compress = (flags & UPLOAD_COMPRESS) && gl_capabilities.version_major > 1;
    int level0_only = (flags & UPLOAD_LEVEL0_ONLY) != 0;
    GLint internal_format = bytes_per_pixel == 3 ? GL_RGB : GL_RGBA;
    if (compress)
        internal_format = bytes_per_pixel == 3 ? GL_COMPRESSED_RGB_ARB : GL_COMPRESSED_RGBA_ARB;

    GLuint tid = 0;
    glGenTextures(1, &tid);
    glBindTexture(GL_TEXTURE_2D, tid);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    (flags & UPLOAD_REPEAT_S) ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    (flags & UPLOAD_REPEAT_T) ? GL_REPEAT : GL_CLAMP);
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++) {
    }
    if (!(flags & UPLOAD_REPEAT_S))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (!(flags & UPLOAD_REPEAT_T))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A driver without clamp-to-edge samples the old clamp's border; nearest filtering keeps the
    // border colour out of the edge texels.
    int nearest = glGetError() != GL_NO_ERROR;
    GLint min_filter = level0_only
                           ? (nearest ? GL_NEAREST : GL_LINEAR)
                           : (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    float border[4];
    texture_border_colour(pixels, width, height, bytes_per_pixel, border);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);

    texture_memory_bytes +=
        send_levels(pixels, width, height, bytes_per_pixel, internal_format, level0_only, compress);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tid;
}

TextureId upload_texture_with_mips(const MipChainImage* pixels, int32_t width, int32_t height,
                                   int32_t bytes_per_pixel) {
    return upload_texture(pixels, width, height, bytes_per_pixel, 0);
}

TextureId upload_texture_no_mips(const MipChainImage* pixels, int32_t width, int32_t height,
                                 int32_t bytes_per_pixel) {
    return upload_texture(pixels, width, height, bytes_per_pixel, UPLOAD_LEVEL0_ONLY);
}

TextureId upload_texture_reduced(const MipChainImage* pixels, int32_t width, int32_t height,
                                 int32_t bytes_per_pixel, int32_t levels_to_drop, int32_t flags,
                                 const char* name) {
    if (!is_power_of_two(width) || !is_power_of_two(height)) {
        int32_t nw = texture_reduced_side(width), nh = texture_reduced_side(height);
        MipChainImage* resampled = resample_nearest(pixels, width, height, bytes_per_pixel, nw, nh);
        TextureId tid =
            upload_texture_reduced(resampled, nw, nh, bytes_per_pixel, levels_to_drop, flags, name);
        mem_free(resampled);
        return tid;
    }
    int32_t w = width, h = height, redundant;
    const MipChainImage* level =
        choose_texture_levels(pixels, &w, &h, bytes_per_pixel, levels_to_drop, &redundant);
    if (redundant > 0 && name)
        console_printf("%.64s reduced to %dx%d (originally %dx%d)", name, w, h, width, height);
    return upload_texture(level, w, h, bytes_per_pixel, flags);
}

void texture_replace_levels(const MipChainImage* pixels, int32_t width, int32_t height,
                            int32_t bytes_per_pixel) {
    // Every level down to 1x1, also for frames that are not square: stopping when the shorter
    // side runs out would leave the smallest levels showing an old frame.
    send_levels(pixels, width, height, bytes_per_pixel, bytes_per_pixel == 3 ? GL_RGB : GL_RGBA, 0,
                0);
}
