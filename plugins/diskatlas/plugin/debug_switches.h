// The plug-in's debug switches, read from the environment:
//   ZEM_DEBUG_DISKATLAS_SERVICE=<host>:<port>  sends the path evaluation's
//                          requests to that host and port instead of the
//                          service's two hosts (tests: a scripted server on
//                          127.0.0.1).
#pragma once
#include <string>

namespace diskatlas {

// The switch's text, empty when it is not set.
std::string DebugSwitchValue(const char* name);

}  // namespace diskatlas
