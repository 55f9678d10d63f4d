#include "FeatureId.h"

#include <mutex>
#include <random>

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kIdLength = 12;

// The program's own generator, in its default state: the libraries keep
// theirs, so nothing another module seeds changes the ids made here.
struct IdGenerator {
    std::mutex mutex;
    std::mt19937 engine;
};

IdGenerator& generator()
{
    static IdGenerator g;
    return g;
}

} // namespace

void makeFeatureId(char* id)
{
    static_assert(sizeof(kAlphabet) - 1 == 62, "62 id characters");
    IdGenerator& g = generator();
    std::lock_guard<std::mutex> lock(g.mutex);
    for (int i = 0; i < kIdLength; ++i)
        id[i] = kAlphabet[g.engine() % kAlphabetSize];
}
