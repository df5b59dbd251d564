// "SOUNDTABLE" files: a grid of recorded sample loops by engine speed (rows) and load
// (columns), and the raw 16-bit sample files they name. Tables and samples are read once per
// file name and kept until shutdown, shared by every rider.
#include <stdio.h>
#include <string.h>

#include "sound/sound_internal.h"

// Far beyond any real table or recording (phases of 4M samples still fit 32 bits in 1/1024
// units); keeps a damaged count from asking for everything.
enum { MAX_TABLE_SIDE = 1024, MAX_TABLE_CELLS = 65536, MAX_SAMPLES = 1 << 22 };

// The cache owns `samples`; table cells only borrow the pointer. `name` is interned, so a lookup
// compares pointers instead of text.
struct SampleCacheEntry {
    const char* name; // interned
    float* samples;
    int32_t count;
};

// Newest first, and it holds just the tables that sound_table_get read; a table taken straight
// from sound_table_read belongs to its caller.
static SoundTable* table_list;
static GrowableArray sample_cache;

// Reads the whole file into a doubling byte buffer, then converts it into a new float array that
// the caller owns. An odd last byte is dropped. An empty file gives NULL with a count of 0; a file
// that does not open gives NULL and leaves the count untouched.
static float* read_raw_samples(const char* path, int32_t* count) {
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return NULL;
    int32_t capacity = 4096, used = 0;
    uint8_t* bytes = (uint8_t*)xmalloc((uint32_t)capacity);
    for (;;) {
        if (used == capacity) {
            // Doubling from 4096 ends at 8388608 bytes, which is 4194304 samples; whatever a
            // longer file holds after that is ignored.
            if (capacity >= MAX_SAMPLES * 2) break;
            uint8_t* grown = (uint8_t*)mem_realloc(bytes, (uint32_t)capacity * 2);
            if (!grown) fatal_out_of_memory();
            bytes = grown;
            capacity *= 2;
        }
        int32_t got = stream_read(stream, bytes + used, capacity - used);
        if (got <= 0) break;
        used += got;
    }
    stream_close(stream);
    int32_t n = used / 2;
    float* samples = NULL;
    if (n > 0) {
        samples = (float*)xmalloc((uint32_t)n * sizeof(float));
        for (int32_t i = 0; i < n; i++) {
            // Low byte first: bytes 0x00 0xC0 make 0xC000, which is -16384 as a signed value and
            // becomes -0.5. Results run from -1.0 to just under 1.0.
            int16_t value = (int16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
            samples[i] = (float)value / 32768.0f;
        }
    }
    mem_free(bytes);
    *count = n;
    return samples;
}

const float* sound_samples_get(const char* path, int32_t* count) {
    // An element size of 0 marks a cache not set up yet, at first use or after
    // engine_sound_free_samples.
    if (!sample_cache.element_size) array_init(&sample_cache, sizeof(SampleCacheEntry));
    const char* name = intern_string(path);
    SampleCacheEntry* entries = (SampleCacheEntry*)sample_cache.data;
    for (int32_t i = 0; i < sample_cache.count; i++) {
        if (entries[i].name == name) {
            *count = entries[i].count;
            return entries[i].samples;
        }
    }
    SampleCacheEntry entry = {name, NULL, 0};
    entry.samples = read_raw_samples(path, &entry.count);
    // A failure is not cached, so a later call tries the file again, and the caller's count stays
    // as it was.
    if (!entry.samples) return NULL;
    if (!array_append(&sample_cache, &entry)) fatal_out_of_memory();
    *count = entry.count;
    return entry.samples;
}

int32_t sound_sample_cache_count(void) {
    return sample_cache.count;
}

// Frees just the remap lists, because the cells' samples belong to the sample cache and may be
// shared with other tables.
static void free_remap_lists(SoundTable* table, int32_t cells) {
    for (int32_t i = 0; i < cells; i++) {
        mem_free(table->cells[i].remap);
        table->cells[i].remap = NULL;
    }
}

// Cells and name sit in the same block as the table, so one free releases them all. The table is
// not unlinked from table_list here; that is up to the caller.
void sound_table_free(SoundTable* table) {
    free_remap_lists(table, table->rows * table->columns);
    mem_free(table);
}

// The cell's remap list up to its -1; 0 on a bad entry.
static int read_remap(FileStream* stream, SoundTableCell* cell) {
    int32_t capacity = 16, count = 0;
    int32_t* list = (int32_t*)xmalloc((uint32_t)capacity * sizeof(int32_t));
    for (;;) {
        int32_t value;
        if (stream_scanf(stream, " %d", &value) != 1) {
            mem_free(list);
            return 0;
        }
        // The list "0 2 1 -1" gives three entries, while a lone -1 means that the cell has no
        // remap.
        if (value == -1) break;
        if (count == capacity) {
            if (capacity >= MAX_SAMPLES) {
                mem_free(list);
                return 0;
            }
            int32_t* grown = (int32_t*)mem_realloc(list, (uint32_t)capacity * 2 * sizeof(int32_t));
            if (!grown) fatal_out_of_memory();
            list = grown;
            capacity *= 2;
        }
        list[count++] = value;
    }
    if (count == 0) {
        mem_free(list);
        list = NULL;
    }
    cell->remap = list;
    cell->remap_count = count;
    return 1;
}

// One cell after its remap list: period and sample file; 0 with the message printed.
static int read_cell(FileStream* stream, SoundTableCell* cell, int32_t row, int32_t column) {
    if (!read_remap(stream, cell)) {
        console_printf("(%d, %d) Bad remap entry\n", row, column);
        return 0;
    }
    float period = 0.0f;
    char path[1024] = "";
    // 1023 characters plus the terminator fill `path` exactly. %s stops at white space, so a
    // sample name cannot contain a space.
    int scanned = stream_scanf(stream, " %f %1023s", &period, path);
    // Tables come with bikes from anywhere: a sample name must be a plain data name.
    if (scanned == 2 && !is_safe_data_name(path)) {
        console_printf("(%d, %d) '%.512s' is not a data name\n", row, column, path);
        return 0;
    }
    if (scanned != 2 || !(cell->samples = (float*)sound_samples_get(path, &cell->sample_count))) {
        console_printf("(%d, %d) Error reading '%.512s'\n", row, column, path);
        return 0;
    }
    // A period below one cycle would leave the synthesis nothing to divide the samples by.
    cell->period = period >= 1.0f && period < (float)MAX_SAMPLES ? (int32_t)period : 1;
    // The file gives the list before the period, so entries can be reduced only now. The unsigned
    // remainder puts negative entries in 0..period-1 too: with period 4, 5 becomes 1 and -2
    // becomes 2.
    for (int32_t i = 0; i < cell->remap_count; i++)
        cell->remap[i] = (int32_t)((uint32_t)cell->remap[i] % (uint32_t)cell->period);
    return 1;
}

SoundTable* sound_table_read(FileStream* stream, const char* name) {
    int32_t rows = 0, columns = 0;
    // Each side is checked before the product, which is then at most 1024 x 1024 and cannot
    // overflow.
    if (stream_scanf(stream, "SOUNDTABLE %d %d", &rows, &columns) != 2 || rows < 1 || columns < 1 ||
        rows > MAX_TABLE_SIDE || columns > MAX_TABLE_SIDE || rows * columns > MAX_TABLE_CELLS) {
        console_printf("Error reading '%.512s'\n", name);
        return NULL;
    }
    int32_t cells = rows * columns;
    // One block holds the table, then its cells, then the name with its terminator.
    uint32_t size =
        (uint32_t)(sizeof(SoundTable) + (size_t)cells * sizeof(SoundTableCell) + strlen(name) + 1);
    SoundTable* table = (SoundTable*)xmalloc(size);
    // Zeroing matters for the error path: sound_table_free walks all cells, and those not read yet
    // must have a NULL remap.
    memset(table, 0, size);
    table->cells = (SoundTableCell*)(table + 1);
    char* stored_name = (char*)(table->cells + cells);
    strcpy(stored_name, name);
    table->name = stored_name;
    table->rows = rows;
    table->columns = columns;
    int ok = 1;
    // Speeds come first, one per row, then loads, one per column. In a 2 x 3 table the first speed
    // goes to cells 0 to 2, and the first load to cells 0 and 3.
    for (int32_t r = 0; r < rows && ok; r++) {
        float rpm;
        ok = stream_scanf(stream, " %f", &rpm) == 1;
        for (int32_t c = 0; c < columns && ok; c++) table->cells[r * columns + c].rpm = rpm;
    }
    for (int32_t c = 0; c < columns && ok; c++) {
        float load;
        ok = stream_scanf(stream, " %f", &load) == 1;
        for (int32_t r = 0; r < rows && ok; r++) table->cells[r * columns + c].load = load;
    }
    for (int32_t i = 0; i < cells && ok; i++)
        ok = read_cell(stream, &table->cells[i], i / columns, i % columns);
    if (!ok) {
        sound_table_free(table);
        console_printf("Error reading '%.512s'\n", name);
        return NULL;
    }
    return table;
}

SoundTable* sound_table_get(const char* name) {
    for (SoundTable* table = table_list; table; table = table->next)
        if (strcmp(table->name, name) == 0) return table;
    FileStream* stream = stream_open(name, "rb");
    if (!stream) {
        console_printf("Error reading '%.512s'\n", name);
        return NULL;
    }
    SoundTable* table = sound_table_read(stream, name);
    stream_close(stream);
    if (!table) return NULL;
    // Linked only after a complete read, so a broken table never enters the cache.
    table->next = table_list;
    table_list = table;
    return table;
}

// Engine descriptions keep plain pointers to these tables, so nothing may synthesise from them
// afterwards.
void engine_sound_free_tables(void) {
    while (table_list) {
        // The link lies inside the block about to be freed, so it is read first.
        SoundTable* next = table_list->next;
        sound_table_free(table_list);
        table_list = next;
    }
}

void engine_sound_free_samples(void) {
    SampleCacheEntry* entries = (SampleCacheEntry*)sample_cache.data;
    for (int32_t i = 0; i < sample_cache.count; i++) mem_free(entries[i].samples);
    if (sample_cache.element_size) array_free(&sample_cache);
    // Lets the next sound_samples_get set the cache up afresh.
    sample_cache.element_size = 0;
}
