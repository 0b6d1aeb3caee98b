// SPDX-License-Identifier: MIT
// The store of the desktop programs: the registry on Windows, the .reg file elsewhere. (The page
// brings a store of its own.)
#include "settings/Registry.h"

#include "core/Calculator.h"

#ifdef _WIN32
#include "settings/WinRegistry.h"
#else
#include "settings/FileRegistry.h"
#endif

namespace lumeto {

std::unique_ptr<Registry> CreateRegistry()
{
#ifdef _WIN32
    return std::make_unique<WinRegistry>();
#else
    return std::make_unique<FileRegistry>(DefaultSettingsFile(), std::string(SettingsKeyPath));
#endif
}

} // namespace lumeto
