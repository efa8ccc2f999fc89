#pragma once

// Gives back to the system what the program has freed: the allocator keeps freed blocks for reuse, so a
// resident figure that rose while a page was open stays up after the page has gone. Where the allocator has
// no such call, nothing happens.
namespace MemoryRelease {

// Once, before any thread but the first exists: the allocator keeps few pools, so that what one thread frees
// is reused by the next rather than held apart, and hands large blocks straight back when they are freed.
void limitPools();
void returnFreed();

} // namespace MemoryRelease
