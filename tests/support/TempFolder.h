// SPDX-License-Identifier: MIT
#pragma once
// A folder of the test's own under the system's temporary folder, removed with everything in it
// however the test ends.

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lumeto::test {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        std::mt19937_64 pick(seed() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path p =
                std::filesystem::temp_directory_path() / ("lumeto-test-" + std::to_string(pick() % 1000000000));
            // Made only when the name is free, so two tests never share a folder.
            if (std::filesystem::create_directory(p)) {
                path_ = p;
                return;
            }
        }
        throw std::runtime_error("no free name for a temporary folder");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace lumeto::test
