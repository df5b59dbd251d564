// The settings registry: the values the menus hold, found by their settings-file keys, so that
// every subsystem reads and sets a setting without knowing the menus above it.
#include <math.h>
#include <string.h>

#include "core/core.h"

// Maps text keys to variables that live elsewhere, so a value is read or changed in place through
// an untyped pointer. Registering adds or rebinds a record; each getter and setter then searches
// for the key among the kinds it can handle and casts the target by the kind found. A kind that
// does not match its target would therefore make the cast read the wrong type. Unknown keys are
// harmless: getters return a default and setters do nothing.
struct SettingRecord {
    const char* key;
    SettingValueKind kind;
    // Not owned: the variable must outlive its record.
    void* target;
    // Limits for float targets; a UiNumber is held to its own min and max instead.
    double lo, hi;
};

// The settings file has about seventy keys; the registry holds them all with room to spare.
enum { SETTING_RECORDS = 256 };
static struct {
    SettingRecord records[SETTING_RECORDS];
    int32_t count;
} registry;

static int kind_is_number(SettingValueKind kind) {
    return kind == SETTING_VALUE_INT || kind == SETTING_VALUE_FLOAT || kind == SETTING_VALUE_NUMBER;
}

static int kind_is_text(SettingValueKind kind) {
    return kind == SETTING_VALUE_TEXT || kind == SETTING_VALUE_NAME;
}

static int kind_is_choice(SettingValueKind kind) {
    return kind == SETTING_VALUE_CHOICE;
}

// The entry of key whose kind the caller can use (numbers, the choice, or texts); NULL if none.
static const SettingRecord* find_record(const char* key, int (*fits)(SettingValueKind)) {
    // A key may have records of several kinds, so the search goes on past one that does not fit.
    for (int32_t i = 0; i < registry.count; i++) {
        const SettingRecord* r = &registry.records[i];
        if (strcmp(r->key, key) == 0 && fits(r->kind)) return r;
    }
    return NULL;
}

// The same key and kind again replaces target and limits; another kind gets its own record. The
// key pointer itself is stored, so its text must stay valid while registered.
void register_setting(const char* key, SettingValueKind kind, void* target, double lo, double hi) {
    if (!key || !target) return;
    SettingRecord* slot = NULL;
    for (int32_t i = 0; i < registry.count && !slot; i++)
        if (strcmp(registry.records[i].key, key) == 0 && registry.records[i].kind == kind)
            slot = &registry.records[i];
    if (!slot) {
        // Just new records are turned away when full; existing ones can still be rebound.
        if (registry.count == SETTING_RECORDS) {
            console_printf("Warning: no room for the setting \"%s\"", key);
            return;
        }
        slot = &registry.records[registry.count++];
    }
    *slot = {key, kind, target, lo, hi};
}

void clear_setting_registry(void) {
    // The old records stay in the array but lie beyond the count, so no search reaches them.
    registry.count = 0;
}

// A result of 0.0 can mean either a stored zero or an unknown key.
double get_setting_number(const char* key) {
    const SettingRecord* r = find_record(key, kind_is_number);
    if (!r) return 0.0;
    if (r->kind == SETTING_VALUE_NUMBER) return ((UiNumber*)r->target)->value;
    if (r->kind == SETTING_VALUE_FLOAT) return *(float*)r->target;
    return *(int32_t*)r->target;
}

void set_setting_number(const char* key, double value) {
    const SettingRecord* r = find_record(key, kind_is_number);
    // NaN must stop here, because it fails both comparisons of the clamp and would be stored.
    if (!r || !isfinite(value)) return;
    if (r->kind == SETTING_VALUE_NUMBER) {
        UiNumber* n = (UiNumber*)r->target;
        // With min 60 and max 120, a value of 150 is stored as 120.
        n->value = value < n->min ? n->min : value > n->max ? n->max : value;
    } else if (r->kind == SETTING_VALUE_FLOAT) {
        *(float*)r->target = (float)(value < r->lo ? r->lo : value > r->hi ? r->hi : value);
    }
}

int32_t get_setting_choice(const char* key) {
    const SettingRecord* r = find_record(key, kind_is_choice);
    return r ? ((UiChoice*)r->target)->selected : 0;
}

void set_setting_choice(const char* key, int32_t index) {
    const SettingRecord* r = find_record(key, kind_is_choice);
    if (!r) return;
    UiChoice* choice = (UiChoice*)r->target;
    // An index out of range is ignored rather than clamped, so the old selection stays.
    if (index >= 0 && index < choice->count) choice->selected = index;
}

const char* get_setting_text(const char* key) {
    const SettingRecord* r = find_record(key, kind_is_text);
    if (!r) return "";
    // For this kind the target is the address of a string pointer, hence the extra dereference.
    if (r->kind == SETTING_VALUE_NAME) return *(const char**)r->target;
    return ((UiTextField*)r->target)->text;
}

// A name gets its pointer replaced by the interned string, while a text field is changed through
// its own setter.
void set_setting_text(const char* key, const char* text) {
    const SettingRecord* r = find_record(key, kind_is_text);
    if (!r) return;
    if (r->kind == SETTING_VALUE_NAME)
        *(const char**)r->target = intern_string(text);
    else
        ui_text_field_set((UiTextField*)r->target, text);
}
