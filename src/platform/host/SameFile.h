// Whether two paths name one file, before either is opened: so that an output is never
// written over a file the program keeps (the high-score file).
#pragma once

#include <string>

namespace pentoro {

// True when `a` and `b` are one file: the same file where both exist (hard links and
// symbolic links to it included), else the same place once every symbolic link on the way is
// followed (a dangling link leads to where its target would be created).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace pentoro
