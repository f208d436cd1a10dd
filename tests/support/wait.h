#pragma once

#include <chrono>
#include <functional>

// Runs the event loop, if the program has one, until `condition` holds or
// `timeout` passes.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));

// Runs the event loop for a while, to show that something does not happen.
void runEventsFor(std::chrono::milliseconds duration);
