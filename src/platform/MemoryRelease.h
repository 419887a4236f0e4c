#pragma once

// Hands memory the program freed back to the system, where the allocator keeps it for
// later otherwise (after a long list was cleared, its rows' small blocks).
namespace MemoryRelease {

void ReturnFreed();

} // namespace MemoryRelease
