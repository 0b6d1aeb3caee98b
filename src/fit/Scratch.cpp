// SPDX-License-Identifier: MIT
#include "fit/Scratch.h"

#include "platform/Paths.h"
#include "platform/Process.h"

#include <cctype>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <utility>
#include <string>
#include <system_error>

namespace lumeto::fit {

namespace fs = std::filesystem;

Scratch::Scratch(const std::string& output, long id)
{
    const fs::path out = PathOf(output);
    folder_ = out.has_parent_path() ? out.parent_path() : fs::path(".");
    prefix_ = "." + TextOf(out.filename()) + ".lumeto-";
    base_ = TextOf(folder_ / PathOf(prefix_ + std::to_string(id)));
}

std::string Scratch::Writable() const
{
    std::error_code error;
    if (!fs::is_directory(folder_, error))
        return "the folder '" + TextOf(folder_) + "' is not there";
    // A folder made and removed again: what lets a file be made there.
    const fs::path probe = PathOf(base_ + "-probe");
    fs::create_directory(probe, error);
    if (error)
        return "the folder '" + TextOf(folder_) + "' cannot be written: " + error.message();
    fs::remove(probe, error);
    return "";
}

std::optional<long> Scratch::Claim()
{
    const std::string name = TextOf(folder_ / PathOf(prefix_ + "claim"));
    if (auto taken = HeldFile::Take(name, std::to_string(ProcessId()))) {
        claim_.emplace(std::move(*taken));
        return std::nullopt;
    }
    const std::string holder = HeldFileText(name);
    return std::strtol(holder.c_str(), nullptr, 10);
}

void Scratch::RemoveLeftovers()
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
        const std::string name = TextOf(entry.path().filename());
        if (name.rfind(prefix_, 0) != 0)
            continue;
        std::size_t end = prefix_.size();
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
            ++end;
        if (end == prefix_.size())
            continue;
        const long id = std::stol(name.substr(prefix_.size(), end - prefix_.size()));
        if (id != ProcessId() && !ProcessAlive(id))
            fs::remove_all(entry.path(), ignored);
    }
}

fs::path Scratch::Encode(int k, std::string_view extension)
{
    return Track(PathOf(base_ + (k == 0 ? std::string("-first") : "-" + std::to_string(k)) + std::string(extension)));
}

fs::path Scratch::Sample(int n, std::string_view extension)
{
    return Track(PathOf(base_ + "-sample-" + std::to_string(n) + std::string(extension)));
}

fs::path Scratch::PassLog() const { return PathOf(base_ + "-pass"); }

fs::path Scratch::Log(std::string_view what) { return Track(PathOf(base_ + "." + std::string(what) + ".log")); }

namespace {

// Windows removes no file that a process still holds open, and a stopped FFmpeg lets go of its
// log a moment after it has ended (under Wine on a busy machine, some tenths of a second): the
// removal is tried again for up to two seconds. Elsewhere it is done at the first try.
void RemoveFile(const fs::path& file)
{
    std::error_code error;
    for (int tries = 0; tries < 40; ++tries) {
        fs::remove(file, error);
        if (!error || !fs::exists(file, error))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

void Scratch::Remove(const fs::path& file)
{
    RemoveFile(file);
    files_.erase(file);
}

void Scratch::RemoveAll()
{
    for (const fs::path& f : files_)
        RemoveFile(f);
    files_.clear();
    // Whatever the encoders wrote under the pass log's name: "-0.log", ".mbtree", ".cutree".
    std::error_code ignored;
    const std::string passLog = TextOf(PassLog().filename());
    for (const auto& entry : fs::directory_iterator(folder_, ignored))
        if (TextOf(entry.path().filename()).rfind(passLog, 0) == 0)
            RemoveFile(entry.path());
}

fs::path Scratch::Track(fs::path file)
{
    files_.insert(file);
    return file;
}

} // namespace lumeto::fit
