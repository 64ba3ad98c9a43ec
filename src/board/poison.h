// SPDX-License-Identifier: GPL-3.0-or-later
// Memory a free list keeps for reuse is poisoned under AddressSanitizer, so
// that a read of a released move list or line node still shows; the other
// builds neither include the sanitizer's header nor pay anything.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TINHAWK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TINHAWK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TINHAWK_POISON(address, size) ((void)(address), (void)(size))
#define TINHAWK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif
