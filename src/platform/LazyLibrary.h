#pragma once
#include <QLibrary>

// Libraries loaded at their first use rather than at start-up (libcurl, libzip, libdbus).
namespace LazyLibrary {

// Loads the library and keeps it loaded for the rest of the run; false when it is missing.
inline bool Load(QLibrary &lib)
{
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    return lib.load();
}

// One of its functions into target; false when the library has no such name.
template <typename T>
bool Resolve(QLibrary &lib, const char *name, T &target)
{
    target = reinterpret_cast<T>(lib.resolve(name));
    return target != nullptr;
}

} // namespace LazyLibrary
