// Prints the first three feature ids of a fresh process, one a line.
#include "FeatureId.h"

#include <cstdio>

int main()
{
    for (int i = 0; i < 3; ++i) {
        char id[12];
        makeFeatureId(id);
        std::printf("%.12s\n", id);
    }
    return 0;
}
