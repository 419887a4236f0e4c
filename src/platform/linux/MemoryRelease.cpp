/*
 * Gives heap memory the program has already freed back to the system.
 */
#include "platform/MemoryRelease.h"

#include <malloc.h>

namespace MemoryRelease {

void ReturnFreed()
{
    malloc_trim(0);
}

} // namespace MemoryRelease
