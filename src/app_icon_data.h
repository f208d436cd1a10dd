#pragma once

#include <cstddef>

// One PNG file held in the program.
struct EmbeddedPng
{
    const unsigned char* data;
    size_t size;
};

// The icon rendered at each size window managers and task bars ask for;
// made at build time (cmake/EmbedIcons.cmake).
extern const EmbeddedPng kPelvaroIconPngs[];
extern const size_t kPelvaroIconPngCount;
