/*
 * Stops an input that runs too long: a POSIX timer on the process's processor-time clock sends
 * SIGXCPU to the thread that built the limit, and the handler writes a message and aborts. The
 * constructor installs the handler, unblocks the signal and creates the timer. Start arms it with
 * the configured seconds and Stop disarms it. The destructor deletes the timer and restores the
 * earlier handler. The handler uses si_code to tell this timer's signal from the one the kernel
 * sends past ulimit -t.
 */
#include "InputCpuLimit.h"

#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The signal the kernel itself sends a process past its processor time.
constexpr int kSignal = SIGXCPU;

void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

// On the input's thread, so the crash report shows what the input was
// doing. Only write and abort: the input may be stopped anywhere.
void OnLimitPassed(int, siginfo_t* info, void*) {
    static constexpr char kFromTheKernel[] = "ERROR: the process passed its processor-time limit (ulimit -t)\n";
    // SI_TIMER marks a signal from this timer. Any other source is the kernel's own limit, which
    // has no message of ours attached.
    if (info->si_code == SI_TIMER) {
        // sival_ptr is the address of message_, set in the constructor, so the object must stay in
        // place while its timer exists.
        const auto* const message = static_cast<const std::string*>(info->si_value.sival_ptr);
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message->data(), message->size());
    } else {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kFromTheKernel, sizeof kFromTheKernel - 1);
    }
    std::abort();
}

}  // namespace

double InputCpuLimit::Configured() {
    const char* const text = std::getenv(kVariable);
    if (text == nullptr) {
        return kDefaultSeconds;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Exits on empty text, trailing characters, zero, negatives, NaN (which fails seconds > 0.0)
    // and infinity. For example, "2.5" gives 2.5, while "2s" exits with status 2.
    if (end == text || *end != '\0' || !(seconds > 0.0) || !std::isfinite(seconds)) {
        std::fprintf(stderr, "%s=%s: not a positive number of seconds\n", kVariable, text);
        std::exit(2);
    }
    return seconds;
}

InputCpuLimit::InputCpuLimit(double seconds) : seconds_(seconds) {
    char text[192];
    std::snprintf(text, sizeof text,
                  "==%d== ERROR: the input used more than %g s of processor time, the limit of one input "
                  "(%s, set by make fuzz from FUZZ_TIMEOUT)\n",
                  static_cast<int>(::getpid()), seconds, kVariable);
    message_ = text;
    struct sigaction action {};
    action.sa_sigaction = OnLimitPassed;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(kSignal, &action, &previous_) != 0) {
        Fail("sigaction");
    }
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, kSignal);
    // Unblocked here so that a mask inherited from the caller cannot hold back the timer's signal
    // from this thread.
    pthread_sigmask(SIG_UNBLOCK, &signal, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kSignal;
    event.sigev_value.sival_ptr = &message_;
    event._sigev_un._tid = ::gettid();  // glibc gives the thread's field no name of its own
    if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer_) != 0) {
        Fail("timer_create");
    }
}

InputCpuLimit::~InputCpuLimit() {
    ::timer_delete(timer_);
    ::sigaction(kSignal, &previous_, nullptr);
}

void InputCpuLimit::Start() { Set(seconds_); }

void InputCpuLimit::Stop() { Set(0.0); }

void InputCpuLimit::Set(double seconds) {
    // 2.5 splits into tv_sec 2 and tv_nsec 500000000. With it_interval left zero, the timer fires
    // once. An all-zero it_value disarms it, which is how Stop works.
    const double whole = std::floor(seconds);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(whole);
    spec.it_value.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
    if (::timer_settime(timer_, 0, &spec, nullptr) != 0) {
        Fail("timer_settime");
    }
}
