#include "platform/EndSignals.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <mutex>

namespace plat::win {
namespace {

volatile std::sig_atomic_t g_Held = 0;
volatile std::sig_atomic_t g_EndAsked = 0;
volatile std::sig_atomic_t g_NothingToKeep = 0;
// The process that keeps nothing, as its forked children see it.
volatile pid_t g_Keeper = 0;

extern "C" void OnEndSignal(int) {
    if (g_NothingToKeep != 0) {
        _exit(1);
    }
    g_EndAsked = 1;
}

// SDL shows its box from a forked process of its own, which would outlive
// us and wait on.
extern "C" void TieForkedChildToUs() {
    if (g_NothingToKeep == 0) {
        return;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != g_Keeper) {
        _exit(1);
    }
}

}  // namespace

EndSignals::EndSignals() {
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { ::pthread_atfork(nullptr, nullptr, TieForkedChildToUs); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    g_EndAsked = 0;
    g_NothingToKeep = 0;
    g_Held = 1;
    // One ignored when the game started (nohup, a shell's background job)
    // was meant to pass the game by, and stays ignored.
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(kSignals[i], &action, nullptr);
        }
    }
}

EndSignals::~EndSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    g_Held = 0;
    g_NothingToKeep = 0;
    g_EndAsked = 0;
}

bool EndSignals::TakeEndRequest() {
    if (g_EndAsked == 0) {
        return false;
    }
    g_EndAsked = 0;
    return true;
}

void EndSignals::KeepNothing() {
    if (g_Held == 0) {
        return;
    }
    g_Keeper = ::getpid();
    g_NothingToKeep = 1;
    // One that came before: the loop that would have read it is over.
    if (g_EndAsked != 0) {
        _exit(1);
    }
}

}  // namespace plat::win
