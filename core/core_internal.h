// Private to core/: calls shared by the files of the core services, never by other subsystems.
#pragma once

// ---- Core helpers ---------------------------------------------------------------------------
// Forgets the tracking decision and every entry, as at program start. For tests that run a
// forked child after the parent has already allocated.
void mem_reset_tracking(void);
