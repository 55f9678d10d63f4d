/*
 * Works out the data folder and the platform prefix from the environment at each call; on Windows
 * the data folder is fixed.
 */
#include "DataRoot.h"

#include "Environment.h"

namespace zh::platform {

namespace {
std::string withSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}
} // namespace

std::string dataRoot()
{
#ifdef _WIN32
    return "C:/Users/Public/GlintraxAPEX/";
#else
    if (auto v = getEnv("ZH_DATA_ROOT"); v && !v->empty())
        return withSlash(*v);
    std::string home = getEnv("HOME").value_or("");
    if (home.empty())
        home = "/tmp";
    return withSlash(home) + "GlintraxAPEX/";
#endif
}

std::string platformRoot()
{
    std::string root = getEnv("ZH_PLATFORM_ROOT").value_or("");
    // Strips repeated slashes too: "/srv//" becomes "/srv", and "/" alone becomes empty.
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

} // namespace zh::platform
