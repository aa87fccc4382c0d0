// Memory for the engine's many small blocks that live for frames on end (components, scene
// objects, the blocks their references share). Blocks of one size class are cut from one
// run of memory in the order they are made, so a frame that walks them in creation order
// (the update loop) reads memory in order instead of hopping across the general heap, where
// they lie between names, lists and everything else made at the same time. A freed block is
// reused by the next of its size; once all blocks of a size are free, it starts again from
// its first run. Under AddressSanitizer every block comes from the general
// heap, so a use after free is still caught.
#pragma once

#include <cstddef>

namespace eng::detail {

void* slab_alloc(std::size_t size);
void slab_free(void* p, std::size_t size) noexcept;

// The same for blocks a frame reads without their owners (a component's tick record): cut
// from runs of their own, so those made one after another lie side by side instead of
// between the references and components made with them.
void* slab_alloc_apart(std::size_t size);
void slab_free_apart(void* p, std::size_t size) noexcept;

}  // namespace eng::detail
