// SPDX-License-Identifier: MIT
#include "cli/Scratch.h"

#include <string>
#include <system_error>

namespace lumeto::cli {

namespace fs = std::filesystem;

Scratch::Scratch(const fs::path& output, long id)
{
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    base_ = folder / ("." + output.filename().string() + ".lumeto-" + std::to_string(id));
}

fs::path Scratch::Encode(int k, std::string_view extension)
{
    return Track(fs::path(base_.string() + (k == 0 ? std::string("-first") : "-" + std::to_string(k)) +
                          std::string(extension)));
}

fs::path Scratch::PassLog() const { return fs::path(base_.string() + "-pass"); }

fs::path Scratch::Log(std::string_view what) { return Track(fs::path(base_.string() + "." + std::string(what) + ".log")); }

void Scratch::Remove(const fs::path& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
    files_.erase(file);
}

void Scratch::RemoveAll()
{
    std::error_code ignored;
    for (const fs::path& f : files_)
        fs::remove(f, ignored);
    files_.clear();
    // Whatever the encoders wrote under the pass log's name: "-0.log", ".mbtree", ".cutree".
    const fs::path folder = base_.parent_path().empty() ? fs::path(".") : base_.parent_path();
    const std::string prefix = PassLog().filename().string();
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            fs::remove(entry.path(), ignored);
}

fs::path Scratch::Track(fs::path file)
{
    files_.insert(file);
    return file;
}

} // namespace lumeto::cli
