// SPDX-License-Identifier: MIT
#include "settings/Registry.h"

#include "core/Calculator.h"

#ifdef _WIN32
#include "settings/WinRegistry.h"
#else
#include "settings/FileRegistry.h"
#endif

namespace lumeto {

std::string GetDataError(std::string_view name) { return "Failed to get data for '" + std::string(name) + "'"; }

std::string SetDataError(std::string_view name) { return "Failed to set data for '" + std::string(name) + "'"; }

std::unique_ptr<Registry> CreateRegistry()
{
#ifdef _WIN32
    return std::make_unique<WinRegistry>();
#else
    return std::make_unique<FileRegistry>(DefaultSettingsFile(), std::string(SettingsKeyPath));
#endif
}

} // namespace lumeto
