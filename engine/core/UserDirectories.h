// Where a program keeps the user's files, by the base directory rules of the desktop: the
// directory an XDG variable names, else a folder below the user's home.
#pragma once

#include <string>

namespace engine {

// $variable/app when the variable holds an absolute path (relative values are ignored, as the
// rules say), else home/belowHome/app; "" when there is no home either.
std::string userDirectory(const char* variable, const char* belowHome, const std::string& app);

}  // namespace engine
