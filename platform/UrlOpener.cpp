/*
 * Passes a URL to a replaceable opener function, by default one that starts xdg-open; a mutex
 * guards the function in force.
 */
#include "UrlOpener.h"

#include "DetachedStart.h"

#include <mutex>

namespace zh::platform {

namespace {

bool openWithDesktop(const std::string& url)
{
    // The URL is one argument and never read as an option.
    if (url.empty() || url[0] == '-')
        return false;
    return startDetached("xdg-open", {url}).started;
}

std::mutex& openerLock()
{
    static std::mutex lock;
    return lock;
}

UrlOpener& opener()
{
    static UrlOpener current = openWithDesktop;
    return current;
}

} // namespace

bool openUrl(const std::string& url)
{
    // Called on a copy outside the lock, so a slow opener does not hold up setUrlOpener.
    UrlOpener open;
    {
        std::lock_guard<std::mutex> guard(openerLock());
        open = opener();
    }
    return open(url);
}

void setUrlOpener(UrlOpener replacement)
{
    std::lock_guard<std::mutex> guard(openerLock());
    opener() = replacement ? std::move(replacement) : UrlOpener(openWithDesktop);
}

} // namespace zh::platform
