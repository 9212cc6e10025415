// Crash log: on a fatal signal the process writes a short report, the signal
// as a Windows-style exception code, the faulting address and one line per
// stack frame, to standard error and to "crash.log" in the working folder.
//
// Everything that runs inside the handler is async-signal-safe: the lines are
// formatted into fixed buffers by the helpers below and written with write(2).
#pragma once
#include <cstddef>
#include <cstdint>

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an
// alternate stack. Call once, first thing at start-up.
void installCrashHandler();

// Windows-style exception code reported for a signal (SIGSEGV -> 0xC0000005).
uint32_t crashCodeForSignal(int sig);

// "\n=== CRASH: excepcion 0x%08lX en 0x%p ===\n" into buf; returns the length.
size_t formatCrashHeader(char* buf, size_t size, uint32_t code, uintptr_t address);

// One frame line: "  %2d %s  (%s:%lu)\n" when a source line is known (file
// not null), otherwise "  %2d %s  [0x%llx]\n". A null or empty name prints "?".
size_t formatCrashFrame(char* buf, size_t size, int index, const char* name, const char* file,
                        unsigned long line, uintptr_t pc);

// Largest number of frame lines a report lists.
inline constexpr int kCrashMaxFrames = 32;
