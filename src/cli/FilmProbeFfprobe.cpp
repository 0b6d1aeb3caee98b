// SPDX-License-Identifier: MIT
// The length as ffprobe reports the format's duration, for the Windows program, which links no
// FFmpeg library.
#include "cli/FilmProbe.h"

#include "cli/Cli.h"
#include "cli/WinProcess.h"
#include "core/FileProbe.h"
#include "core/IntText.h"
#include "core/Quantities.h"
#include "core/Utf.h"

#include <nlohmann/json.hpp>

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

FilmFacts ProbeFilm(const std::string& path, bool streams)
{
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const auto ffprobe = FindOnPath(L"ffprobe.exe");
    if (!ffprobe)
        throw EProbeError("ffprobe.exe was not found on PATH; install FFmpeg (Debian's ffmpeg package on Linux) "
                          "and put the folder that holds ffprobe.exe on PATH");
    // "file:" keeps a name such as "http://x" a file name.
    const std::wstring input = Widen("file:" + path);
    const auto result = RunProgram(*ffprobe, {L"ffprobe", L"-v", L"error", L"-show_entries",
                                              L"stream=codec_type:format=duration", L"-of", L"json", L"-i", input});
    if (!result)
        throw EProbeError(Narrow(*ffprobe) + " could not be started");
    const std::vector<std::string> lines = Lines(result->Output);
    if (result->ExitCode != 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read" +
                          (lines.empty() ? std::string() : " (ffprobe: " + lines.back() + ")"));
    FilmFacts facts;
    bool video = false;
    std::string duration;
    try {
        const auto doc = nlohmann::json::parse(result->Output);
        for (const auto& stream : doc.value("streams", nlohmann::json::array())) {
            const std::string type = stream.value("codec_type", "");
            video = video || type == "video";
            facts.AudioStreams += type == "audio";
            facts.SubtitleStreams += type == "subtitle";
        }
        duration = doc.value("format", nlohmann::json::object()).value("duration", "");
    } catch (const nlohmann::json::exception&) {
        throw EProbeError(Narrow(*ffprobe) + " gave no answer that can be read");
    }
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    try {
        facts.Length = ParseDecimalSeconds(duration);
    } catch (const EQuantityError&) {
    }
    if (facts.Length.Microseconds <= 0)
        throw EProbeError("'" + path + "' gives no duration in its container");
    if (streams && facts.SubtitleStreams > 0) {
        const auto packets = RunProgram(*ffprobe, {L"ffprobe", L"-v", L"error", L"-select_streams", L"s",
                                                   L"-show_entries", L"packet=size", L"-of", L"csv=p=0", L"-i", input});
        if (!packets || packets->ExitCode != 0)
            throw EProbeError("the subtitles of '" + path + "' cannot be read");
        for (const std::string& line : Lines(packets->Output))
            facts.SubtitleBytes += static_cast<std::uint64_t>(TextToInt64Def(line, 0));
    }
    return facts;
}

} // namespace lumeto::cli
