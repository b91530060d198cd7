// The fuzz targets' main() where libFuzzer is not available (a compiler
// other than clang): every input file named on the command line (or found
// in a named folder) runs once, then, with -max_total_time or -runs, inputs
// made by mutating them (bytes flipped, inserted, erased, copied from another
// input) run until the time or the count is up. It accepts the libFuzzer
// options the project's scripts use: -runs=N, -max_total_time=S, -seed=N,
// -max_len=N; other "-" options are ignored. An input that breaks the target
// ends the run; under AddressSanitizer its bytes are first written to
// crash-<n> in the working folder.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

Input ReadFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string current; // the input being run, kept for the crash report

void Run(const Input &input)
{
    current.assign(input.begin(), input.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

void WriteCrash()
{
    const std::string name = "crash-" + std::to_string(std::hash<std::string>()(current));
    std::ofstream(name, std::ios::binary) << current;
    std::fprintf(stderr, "input written to %s\n", name.c_str());
}

Input Mutate(const std::vector<Input> &inputs, std::mt19937_64 &random, size_t maxLength)
{
    Input input = inputs.empty() ? Input() : inputs[random() % inputs.size()];
    const int changes = 1 + int(random() % 8);
    for (int c = 0; c < changes; ++c) {
        const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 5) {
        case 0: // flip a bit
            if (!input.empty())
                input[at % input.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // insert a byte, often a character the targets read
        {
            static const char kInteresting[] = "()<>'\"[];,./|*=\n\r\t \\-@&#!?0123456789";
            const uint8_t byte =
                random() % 2 ? uint8_t(kInteresting[random() % (sizeof kInteresting - 1)]) : uint8_t(random());
            input.insert(input.begin() + at, byte);
            break;
        }
        case 2: // erase a run
            if (!input.empty()) {
                const size_t from = at % input.size();
                const size_t length = std::min<size_t>(1 + random() % 16, input.size() - from);
                input.erase(input.begin() + from, input.begin() + from + length);
            }
            break;
        case 3: // repeat a run
            if (!input.empty()) {
                const size_t from = at % input.size();
                const size_t length = std::min<size_t>(1 + random() % 32, input.size() - from);
                const Input run(input.begin() + from, input.begin() + from + length);
                for (int r = 1 + int(random() % 4); r > 0; --r)
                    input.insert(input.begin() + from, run.begin(), run.end());
            }
            break;
        default: // splice a piece of another input
            if (!inputs.empty()) {
                const Input &other = inputs[random() % inputs.size()];
                if (!other.empty()) {
                    const size_t from = random() % other.size();
                    const size_t length = std::min<size_t>(1 + random() % 64, other.size() - from);
                    input.insert(input.begin() + at, other.begin() + from, other.begin() + from + length);
                }
            }
            break;
        }
    }
    if (input.size() > maxLength)
        input.resize(maxLength);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    long long runs = 0;
    double seconds = 0;
    uint64_t seed = 1;
    size_t maxLength = 4096;
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](const char *name) -> const char * {
            const size_t length = std::strlen(name);
            return argument.compare(0, length, name) == 0 ? argument.c_str() + length : nullptr;
        };
        if (const char *v = value("-runs="))
            runs = std::atoll(v);
        else if (const char *v = value("-max_total_time="))
            seconds = std::atof(v);
        else if (const char *v = value("-seed="))
            seed = std::strtoull(v, nullptr, 10);
        else if (const char *v = value("-max_len="))
            maxLength = std::strtoull(v, nullptr, 10);
        else if (argument.empty() || argument[0] == '-')
            continue;
        else if (std::filesystem::is_directory(argument))
            for (const auto &entry : std::filesystem::directory_iterator(argument))
                inputs.push_back(ReadFile(entry.path()));
        else
            inputs.push_back(ReadFile(argument));
    }
#ifdef __SANITIZE_ADDRESS__
    __sanitizer_set_death_callback(WriteCrash);
#endif
    std::set_terminate([] {
        WriteCrash();
        std::abort();
    });
    for (const Input &input : inputs)
        Run(input);
    std::fprintf(stderr, "%zu inputs ran\n", inputs.size());

    std::mt19937_64 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    const auto more = [&] {
        if (runs > 0)
            return done < runs;
        return seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;
    };
    while (more()) {
        Run(Mutate(inputs, random, maxLength));
        ++done;
    }
    if (done > 0)
        std::fprintf(stderr, "%lld mutated inputs ran\n", done);
    return 0;
}
