// SPDX-License-Identifier: MIT
#pragma once
// Every file a fit makes beside its output, hidden and named after it, removed however the fit
// ends unless it is kept.

#include "platform/Process.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace lumeto::fit {

class Scratch {
public:
    // `output` is UTF-8; `id` keeps the files of two fits of the same output apart.
    Scratch(const std::string& output, long id);
    ~Scratch() { RemoveAll(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Why nothing can be written beside the output, or nothing.
    std::string Writable() const;
    // Takes the output for this fit, so that no other fit writes it meanwhile: nothing where it
    // is taken, else the process of the fit that has it (0 where it cannot be told). A claim
    // whose fit has ended, however, is taken over.
    std::optional<long> Claim();
    // Removes what fits of the same output left when they were killed: files of processes
    // that are no longer running.
    void RemoveLeftovers();
    // The file of encode `k`, or of the first pass for k = 0.
    std::filesystem::path Encode(int k, std::string_view extension);
    // The name the encoders' statistics are written under; whatever starts with it goes too.
    std::filesystem::path PassLog() const;
    // The file of the picture scored as candidate `n`.
    std::filesystem::path Sample(int n, std::string_view extension);
    std::filesystem::path Log(std::string_view what = "ffmpeg");
    // Lets the file outlive the fit (the output, or the log of a failure).
    void Keep(const std::filesystem::path& file) { files_.erase(file); }
    void Remove(const std::filesystem::path& file);
    void RemoveAll();

private:
    std::filesystem::path Track(std::filesystem::path file);
    std::filesystem::path folder_;
    // ".NAME.lumeto-", and after it this fit's id: UTF-8.
    std::string prefix_;
    std::string base_;
    std::set<std::filesystem::path> files_;
    // Declared last, so that it is let go after everything else is removed.
    std::optional<HeldFile> claim_;
};

} // namespace lumeto::fit
