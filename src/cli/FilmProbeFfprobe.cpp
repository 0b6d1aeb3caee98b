// SPDX-License-Identifier: MIT
// The length as ffprobe reports the format's duration, for the Windows program, which links no
// FFmpeg library.
#include "cli/FilmProbe.h"

#include "cli/Cli.h"
#include "cli/WinProcess.h"
#include "core/FileProbe.h"
#include "core/Quantities.h"
#include "core/Utf.h"

namespace lumeto::cli {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

} // namespace

FilmLength ProbeFilmLength(const std::string& path)
{
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const auto ffprobe = FindOnPath(L"ffprobe.exe");
    if (!ffprobe)
        throw EProbeError("ffprobe.exe was not found on PATH; install FFmpeg (Debian's ffmpeg package on Linux) "
                          "and put the folder that holds ffprobe.exe on PATH");
    // "file:" keeps a name such as "http://x" a file name; the video streams are listed before
    // the format's duration.
    const auto result = RunProgram(*ffprobe, {L"ffprobe", L"-v", L"error", L"-select_streams", L"v",
                                              L"-show_entries", L"stream=codec_type:format=duration", L"-of",
                                              L"default=noprint_wrappers=1:nokey=1", L"-i", Widen("file:" + path)});
    if (!result)
        throw EProbeError(Narrow(*ffprobe) + " could not be started");
    const std::vector<std::string> lines = Lines(result->Output);
    if (result->ExitCode != 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read" +
                          (lines.empty() ? std::string() : " (ffprobe: " + lines.back() + ")"));
    bool video = false;
    for (const std::string& line : lines)
        video = video || line == "video";
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    try {
        const FilmLength length = ParseDecimalSeconds(lines.back());
        if (length.Microseconds > 0)
            return length;
    } catch (const EQuantityError&) {
    }
    throw EProbeError("'" + path + "' gives no duration in its container");
}

} // namespace lumeto::cli
