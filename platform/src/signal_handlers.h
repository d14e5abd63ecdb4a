// The systems' part of RemoveOnSignal (signal_cleanup.cpp).
#pragma once

namespace dorvel_internal::platform {

// Removes the file at `path` from within a signal handler.
void RemoveFromHandler(const char* path);

// Makes `handler` the handler of every signal that would end the process,
// but of those the process ignores.
void InstallEndingHandlers(void (*handler)(int));

}  // namespace dorvel_internal::platform
