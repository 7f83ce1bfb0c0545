// The process heap's policy for a game that makes and drops many large blocks (decoded pictures,
// a software GL driver's copies of textures and window-sized targets).
#pragma once

namespace petal {

// Makes every large block a mapping of its own, given back to the system as soon as it is freed,
// instead of heap space that a long-lived small block above it can pin. Without this the C
// library raises its threshold after the first large block is freed, and from then on pictures
// dropped by a scene switch stay resident. Idempotent; done by the director on its creation.
void keepLargeBlocksReturnable();
// Hands back to the system the free pages the heap still holds (after a purge of cached data).
void releaseFreeHeap();

}  // namespace petal
