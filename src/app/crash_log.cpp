// Crash log on POSIX signals. See crash_log.h.
#include "app/crash_log.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

// ---------------------------------------------------------------------------
// Async-signal-safe formatting into a fixed buffer
// ---------------------------------------------------------------------------
struct Out {
    char* buf;
    size_t size;
    size_t len = 0;

    void put(char c) {
        // Keeps one byte free for the terminator; text that does not fit is cut, and a size of 0
        // stores nothing.
        if (len + 1 < size) buf[len++] = c;
    }
    void str(const char* s) {
        for (; s && *s; ++s) put(*s);
    }
    // Digits come out lowest first, so they are collected in tmp and emitted backwards. The do
    // loop gives zero one digit; 0x1F with minDigits 4 becomes 001F.
    void hex(unsigned long long v, int minDigits, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char tmp[32];
        int n = 0;
        do {
            tmp[n++] = digits[v & 15];
            v >>= 4;
        } while (v && n < 32);
        while (n < minDigits && n < 32) tmp[n++] = '0';
        while (n) put(tmp[--n]);
    }
    // Pads on the left with spaces: 7 at width 2 gives " 7", while width 0 adds none.
    void dec(unsigned long long v, int width) {
        char tmp[32];
        int n = 0;
        do {
            tmp[n++] = char('0' + v % 10);
            v /= 10;
        } while (v && n < 32);
        for (int pad = width - n; pad > 0; --pad) put(' ');
        while (n) put(tmp[--n]);
    }
    // The returned length excludes the terminator, so it can go straight to write().
    size_t finish() {
        if (size) buf[len < size ? len : size - 1] = '\0';
        return len;
    }
};

// Stays -1 while no log is open, which writeAll skips; if crash.log cannot be opened, the report
// still reaches standard error.
int gCrashFd = -1;

void writeAll(int fd, const char* data, size_t len) {
    // write() may accept only part of the data, so the rest is retried; an error or a zero result
    // gives up on this line.
    while (fd >= 0 && len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n <= 0) return;
        data += n;
        len -= size_t(n);
    }
}

// Every report line goes to standard error and, when open, to crash.log.
void crashLog(const char* line, size_t len) {
    writeAll(STDERR_FILENO, line, len);
    writeAll(gCrashFd, line, len);
}

// Reads the interrupted instruction's address from the saved registers. On other processors it
// returns 0, and the header falls back to the signal's si_addr.
uintptr_t faultingPc(void* context) {
#if defined(__x86_64__)
    auto* uc = static_cast<ucontext_t*>(context);
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    auto* uc = static_cast<ucontext_t*>(context);
    return uintptr_t(uc->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void crashHandler(int sig, siginfo_t* info, void* context) {
    // Truncates, so the file holds only the latest crash of the working folder.
    gCrashFd = ::open("crash.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    const uintptr_t pc = faultingPc(context);
    char line[512];
    size_t len = formatCrashHeader(line, sizeof line, crashCodeForSignal(sig), pc ? pc : uintptr_t(info->si_addr));
    crashLog(line, len);

    // The walk starts inside this handler; skip ahead to the frame that faulted
    // so the report begins where the program actually was.
    void* frames[kCrashMaxFrames + 16];
    const int count = ::backtrace(frames, kCrashMaxFrames + 16);
    // If no frame matches pc, this stays 0 and the report includes the handler's own frames.
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (uintptr_t(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    int index = 0;
    for (int i = first; i < count && index < kCrashMaxFrames; ++i, ++index) {
        Dl_info dl{};
        const char* name = nullptr;
        // dladdr finds only symbols in the dynamic tables; other frames print as "?" with their
        // address.
        if (::dladdr(frames[i], &dl) && dl.dli_sname) name = dl.dli_sname;
        len = formatCrashFrame(line, sizeof line, index, name, nullptr, 0, uintptr_t(frames[i]));
        crashLog(line, len);
    }

    if (gCrashFd >= 0) ::close(gCrashFd);
    gCrashFd = -1;

    // End the process the way the signal would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

uint32_t crashCodeForSignal(int sig) {
    switch (sig) {
        case SIGSEGV: return 0xC0000005u;  // access violation
        case SIGBUS: return 0xC0000006u;   // in-page error
        case SIGFPE: return 0xC0000094u;   // integer divide by zero
        case SIGILL: return 0xC000001Du;   // illegal instruction
        case SIGABRT: return 0x40000015u;  // fatal application exit
        // Other signals keep their number in the low byte: 15 gives 0xE000000F.
        default: return 0xE0000000u | uint32_t(sig & 0xFF);
    }
}

size_t formatCrashHeader(char* buf, size_t size, uint32_t code, uintptr_t address) {
    Out out{buf, size};
    out.str("\n=== CRASH: excepcion 0x");
    out.hex(code, 8, true);
    out.str(" en 0x");
    out.hex(address, 16, true);
    out.str(" ===\n");
    return out.finish();
}

// With a file the line ends in (file:line), otherwise in the address, as in "   3 main
// [0x4011d6]". A null or empty name becomes "?".
size_t formatCrashFrame(char* buf, size_t size, int index, const char* name, const char* file,
                        unsigned long line, uintptr_t pc) {
    Out out{buf, size};
    out.str("  ");
    // Cast to unsigned, -1 would print as 4294967295.
    if (index < 0) index = 0;
    out.dec(unsigned(index), 2);
    out.put(' ');
    out.str(name && *name ? name : "?");
    if (file) {
        out.str("  (");
        out.str(file);
        out.put(':');
        out.dec(line, 0);
        out.str(")\n");
    } else {
        out.str("  [0x");
        out.hex(pc, 1, false);
        out.str("]\n");
    }
    return out.finish();
}

void installCrashHandler() {
    // backtrace() loads the unwinder on its first call; do that now, outside
    // any signal handler, so the handler itself never allocates.
    void* warm[2];
    ::backtrace(warm, 2);

    // Static because the kernel uses it long after this function returns. A separate stack lets
    // the handler run even when the fault was a stack overflow; sigaltstack registers it for the
    // calling thread.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = crashHandler;
    // SA_SIGINFO delivers the fault address and registers, and SA_ONSTACK selects the stack above.
    // SA_RESETHAND restores the default action on entry, so the handler is not entered twice for
    // the same signal.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
}
