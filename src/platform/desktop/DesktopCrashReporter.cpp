#include "platform/CrashReporter.h"

#include "platform/FileStorage.h"
#include "utils/Logging.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kHeaderSize = 2048;
constexpr int kMaxFrames = 64;

// Everything the handler touches is prepared beforehand in static storage: a signal handler
// may call only async-signal-safe functions, so it cannot allocate or format with Qt. The
// header is double-buffered so that a crash while the user identifier changes still reads a
// complete one.
struct CrashState {
    char path[4096] = {};
    char header[2][kHeaderSize] = {};
    size_t headerLength[2] = {};
    std::atomic<int> current{0};
    struct sigaction previous[kFatalSignals.size()] = {};
    alignas(16) char alternateStack[64 * 1024] = {};
};

CrashState g_crash;

void writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void writeText(int fd, const char *text) {
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, long long value) {
    char digits[24];
    size_t at = sizeof digits;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - (unsigned long long)value : value;
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        digits[--at] = '-';
    writeAll(fd, digits + at, sizeof digits - at);
}

extern "C" void onFatalSignal(int signal, siginfo_t *, void *) {
    const int fd = ::open(g_crash.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const int slot = g_crash.current.load();
        writeAll(fd, g_crash.header[slot], g_crash.headerLength[slot]);
        writeText(fd, "signal: ");
        writeNumber(fd, signal);
        writeText(fd, "\ntime: ");
        writeNumber(fd, (long long)::time(nullptr));
        writeText(fd, "\nbacktrace:\n");
        void *frames[kMaxFrames];
        backtrace_symbols_fd(frames, ::backtrace(frames, kMaxFrames), fd);
        ::close(fd);
    }
    // The handler was reset on entry (SA_RESETHAND): the raised signal is delivered with the
    // default action once this returns, so the process still dies of it.
    ::raise(signal);
}

// Writes a crash report into the application storage folder when the process dies of a fatal
// signal. The report holds the version, the system and the user identifier, nothing else.
class DesktopCrashReporter final : public CrashReporter {
public:
    DesktopCrashReporter(const QString &versionLabel, const QString &systemVersion)
        : m_versionLabel(versionLabel.toUtf8())
        , m_systemVersion(systemVersion.toUtf8()) {
        const QByteArray path =
            QFile::encodeName(FileStorage::storagePath(QStringLiteral("crash-report.txt")));
        if (size_t(path.size()) >= sizeof g_crash.path) {
            qCWarning(lcServices) << "storage path too long for crash reports";
            return;
        }
        std::memcpy(g_crash.path, path.constData(), size_t(path.size()) + 1);
        formatHeader();

        // backtrace() loads its unwinder on first use; do that now, not inside the handler.
        void *frame = nullptr;
        ::backtrace(&frame, 1);

        stack_t stack{};
        stack.ss_sp = g_crash.alternateStack;
        stack.ss_size = sizeof g_crash.alternateStack;
        // A stack overflow leaves no room for the handler on the faulting stack.
        ::sigaltstack(&stack, nullptr);

        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kFatalSignals.size(); ++i)
            ::sigaction(kFatalSignals[i], &action, &g_crash.previous[i]);
        m_installed = true;
    }

    ~DesktopCrashReporter() override {
        if (!m_installed)
            return;
        for (size_t i = 0; i < kFatalSignals.size(); ++i)
            ::sigaction(kFatalSignals[i], &g_crash.previous[i], nullptr);
    }

    void setUserIdentifier(const QString &id) override {
        m_userIdentifier = id;
        formatHeader();
    }

    QString userIdentifier() const override { return m_userIdentifier; }

private:
    void formatHeader() {
        const QByteArray text = "Pelorin crash report\nversion: " + m_versionLabel +
                                "\nsystem: " + m_systemVersion +
                                "\nuser: " + m_userIdentifier.toUtf8() + '\n';
        const int next = 1 - g_crash.current.load();
        const size_t length = std::min(size_t(text.size()), kHeaderSize);
        std::memcpy(g_crash.header[next], text.constData(), length);
        g_crash.headerLength[next] = length;
        g_crash.current.store(next);
    }

    const QByteArray m_versionLabel;
    const QByteArray m_systemVersion;
    QString m_userIdentifier;
    bool m_installed = false;
};

} // namespace

std::unique_ptr<CrashReporter> CrashReporter::create(const QString &versionLabel,
                                                     const QString &systemVersion) {
    return std::make_unique<DesktopCrashReporter>(versionLabel, systemVersion);
}
