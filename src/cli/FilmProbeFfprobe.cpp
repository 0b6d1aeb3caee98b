// SPDX-License-Identifier: MIT
// The length as ffprobe reports the format's duration, for the Windows program, which links no
// FFmpeg library.
#include "cli/FilmProbe.h"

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

// A/B as ffprobe writes a rate ("30000/1001"); 0 for "0/0" or anything else.
double Ratio(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return 0;
    const auto num = TryTextToInt64(text.substr(0, slash)), den = TryTextToInt64(text.substr(slash + 1));
    return num && den && *num > 0 && *den > 0 ? static_cast<double>(*num) / static_cast<double>(*den) : 0;
}

std::wstring Ffprobe()
{
    const auto ffprobe = FindOnPath(L"ffprobe.exe");
    if (!ffprobe)
        throw EProbeError("ffprobe.exe was not found on PATH; install FFmpeg (Debian's ffmpeg package on Linux) "
                          "and put the folder that holds ffprobe.exe on PATH");
    return *ffprobe;
}

// ffprobe's answer for the file, with these arguments before the input.
ProgramResult Ask(const std::wstring& ffprobe, const std::string& path, std::vector<std::wstring> args)
{
    args.insert(args.begin(), {L"ffprobe", L"-v", L"error"});
    // "file:" keeps a name such as "http://x" a file name.
    args.insert(args.end(), {L"-i", Widen("file:" + path)});
    const auto result = RunProgram(ffprobe, args);
    if (!result)
        throw EProbeError(Narrow(ffprobe) + " could not be started");
    if (result->ExitCode != 0) {
        const std::vector<std::string> lines = Lines(result->Output);
        throw EProbeError("'" + path + "' is no film that FFmpeg can read" +
                          (lines.empty() ? std::string() : " (ffprobe: " + lines.back() + ")"));
    }
    return *result;
}

} // namespace

FilmFacts ProbeFilm(const std::string& path, bool streams)
{
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const std::wstring ffprobe = Ffprobe();
    const ProgramResult result = Ask(ffprobe, path, {L"-show_entries", L"stream=codec_type,avg_frame_rate,sample_rate:format=duration",
                                                      L"-of", L"json"});
    FilmFacts facts;
    bool video = false;
    std::string duration;
    try {
        const auto doc = nlohmann::json::parse(result.Output);
        for (const auto& stream : doc.value("streams", nlohmann::json::array())) {
            const std::string type = stream.value("codec_type", "");
            if (type == "video" && !video) {
                video = true;
                facts.FrameRate = Ratio(stream.value("avg_frame_rate", ""));
            }
            if (type == "audio")
                facts.Audio.push_back({static_cast<int>(TextToInt64Def(stream.value("sample_rate", ""), 0))});
            facts.SubtitleStreams += type == "subtitle";
        }
        duration = doc.value("format", nlohmann::json::object()).value("duration", "");
    } catch (const nlohmann::json::exception&) {
        throw EProbeError(Narrow(ffprobe) + " gave no answer that can be read");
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
        const ProgramResult packets =
            Ask(ffprobe, path, {L"-select_streams", L"s", L"-show_entries", L"packet=size", L"-of", L"csv=p=0"});
        for (const std::string& line : Lines(packets.Output))
            facts.SubtitleBytes += static_cast<std::uint64_t>(TextToInt64Def(line, 0));
    }
    return facts;
}

PacketTally CountPackets(const std::string& path)
{
    const std::wstring ffprobe = Ffprobe();
    // The video stream as FFmpeg picks it: the first one ("v:0"), its index for the packets.
    const ProgramResult video = Ask(ffprobe, path, {L"-select_streams", L"v:0", L"-show_entries", L"stream=index", L"-of", L"csv=p=0"});
    const std::vector<std::string> index = Lines(video.Output);
    const std::int64_t videoIndex = index.empty() ? -1 : TextToInt64Def(index.front(), -1);
    // "index,pts_time,duration_time,size", in ffprobe's own order of the fields.
    const ProgramResult packets =
        Ask(ffprobe, path, {L"-show_entries", L"packet=stream_index,pts_time,duration_time,size", L"-of", L"csv=p=0"});
    PacketTally tally;
    VideoSpan span;
    for (const std::string& line : Lines(packets.Output)) {
        std::vector<std::string> fields;
        for (std::size_t begin = 0;;) {
            const std::size_t comma = line.find(',', begin);
            fields.push_back(line.substr(begin, comma - begin));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
        if (fields.size() != 4)
            continue;
        const bool isVideo = TextToInt64Def(fields[0], -2) == videoIndex;
        const auto bytes = static_cast<std::uint64_t>(TextToInt64Def(fields[3], 0));
        (isVideo ? tally.VideoBytes : tally.OtherBytes) += bytes;
        ++(isVideo ? tally.VideoPackets : tally.OtherPackets);
        if (isVideo && fields[1] != "N/A") {
            try {
                span.Add(ParsePlainDecimal(fields[1]), fields[2] == "N/A" ? 0 : ParsePlainDecimal(fields[2]));
            } catch (const std::runtime_error&) {
            }
        }
    }
    tally.VideoSeconds = span.Seconds(tally.VideoPackets);
    return tally;
}

} // namespace lumeto::cli
