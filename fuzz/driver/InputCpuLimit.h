#pragma once

#include <signal.h>
#include <time.h>

#include <string>

// The processor time one fuzz input may use, counted on the process's
// processor clock while the input runs. A busy machine runs the process
// seldom but leaves that clock where it was, so load alone never trips the
// limit, while an input whose counts multiply into a large load still does.
// Past it the process says so on standard error and aborts on the input's
// thread: libFuzzer reports that as a crash and keeps the input; a plain
// seed program ends with the input named above the line.
class InputCpuLimit {
public:
    // Where a run names its limit, in seconds (make fuzz sets it from
    // FUZZ_TIMEOUT).
    static constexpr const char* kVariable = "BF_FUZZ_CPU_SECONDS";
    static constexpr double kDefaultSeconds = 5.0;

    // The limit the environment names, or the default when it names none
    // that is a positive number.
    static double Configured();

    // A limit for inputs run on the calling thread.
    explicit InputCpuLimit(double seconds);
    ~InputCpuLimit();
    InputCpuLimit(const InputCpuLimit&) = delete;
    InputCpuLimit& operator=(const InputCpuLimit&) = delete;

    // Counts from now, as an input starts.
    void Start();
    // Stops counting, as the input ends within its limit.
    void Stop();

private:
    void Set(double seconds);

    double seconds_;
    std::string message_;
    struct sigaction previous_ {};
    timer_t timer_{};
};
