// The stand-in's side of the microscope link: a thread that connects to the
// microscope simulator named by ZH_MICROSCOPE_LINK_PORT (127.0.0.1 only)
// and makes the cameras follow what it sends. Started by the SDK's
// initialisation, stopped by its close (before the module can be unloaded).
#pragma once

namespace zh::sim::camera {

void startMicroscopeLinkFromEnvironment();
void stopMicroscopeLink();

} // namespace zh::sim::camera
