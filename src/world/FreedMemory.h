// Giving freed memory back to the system when a map is replaced.
//
// A map's build and its play free a great deal, much of it on the worker
// threads that lay out rows and mesh chunks, each of which has an arena of its
// own in the C library's allocator; the allocator keeps freed pages for the next
// allocation instead of handing them back. A session that had been through the
// open desert and the city (about 1 GB of rows, columns and meshes, most of it
// freed again) kept that memory for as long as it ran, however small the next
// map. Once a new map stands, its free pages go back.
#pragma once

// Hands every arena's free pages back to the system. Nothing under the address
// sanitizer, whose allocator keeps its own pages (the test runs tune it to keep
// them, see scripts/test).
void returnFreedMemory();

// At start-up: blocks of 4 MB and more (voxel grids, columns, mesh data)
// are mapped on their own and unmapped when freed, whatever size the program
// freed before. By default the C library raises that size to the largest block
// freed so far, up to 32 MB, after which such blocks share the arenas, and what
// they leave among small blocks stays resident. Nothing under the sanitizer.
void keepLargeBlocksApart();
