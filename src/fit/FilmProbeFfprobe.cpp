// SPDX-License-Identifier: MIT
// A film read through the ffprobe program: on Windows, which links no FFmpeg library, and on
// Linux where the library cannot be loaded.
#include "fit/FilmProbe.h"
#include "fit/Services.h"

#include "platform/FileProbe.h"
#include "platform/Process.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace lumeto::fit {
namespace {

// A/B as ffprobe writes a rate ("30000/1001"); 0 for "0/0" or anything else.
double Ratio(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return 0;
    const auto num = TryTextToInt64(text.substr(0, slash)), den = TryTextToInt64(text.substr(slash + 1));
    return num && den && *num > 0 && *den > 0 ? static_cast<double>(*num) / static_cast<double>(*den) : 0;
}

// Seconds as ffprobe prints them ("9.976009", "-0.021333"), in microseconds; 0 for "N/A".
std::int64_t Microseconds(const std::string& seconds)
{
    try {
        return std::llround(ParsePlainDecimal(seconds) * 1e6);
    } catch (const std::runtime_error&) {
        return 0;
    }
}

// The folder of the FFmpeg program the user named, where ffprobe is looked for first.
std::string FolderOf(const std::string& ffmpeg)
{
    const std::size_t slash = ffmpeg.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : ffmpeg.substr(0, slash);
}

std::string Ffprobe(const std::string& ffmpeg)
{
    const std::string folder = FolderOf(ffmpeg);
    if (!folder.empty())
        if (const auto beside = FindProgram("ffprobe", folder))
            return *beside;
    if (const auto onPath = FindProgram("ffprobe"))
        return *onPath;
    throw EProbeError("ffprobe was not found" + (folder.empty() ? std::string() : " beside " + ffmpeg + " or") + " on PATH; " +
                      std::string(FfmpegAdvice()));
}

// ffprobe's answer for the file, with these arguments before the input.
std::string Ask(const std::string& ffprobe, const std::string& path, std::vector<std::string> args,
                const CancelToken* cancel = nullptr)
{
    args.insert(args.begin(), {"ffprobe", "-v", "error"});
    // "file:" keeps a name such as "http://x" a file name.
    args.insert(args.end(), {"-i", "file:" + path});
    std::string out;
    const ProcessEnd end = RunProgram({ffprobe, args, [&](std::string_view line) { (out += line) += '\n'; }, "", cancel});
    if (end.Cancelled)
        ProbeCancelled(path);
    if (!end.Started())
        throw EProbeError(ffprobe + " could not be started: " + end.Why);
    if (end.ExitCode != 0) {
        const std::vector<std::string> lines = SplitLines(out);
        throw EProbeError("'" + path + "' is no film that FFmpeg can read" +
                          (lines.empty() ? std::string() : " (ffprobe: " + lines.back() + ")"));
    }
    return out;
}

// The comma-separated fields of ffprobe's csv lines.
std::vector<std::vector<std::string>> Rows(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitLines(csv)) {
        std::vector<std::string> fields;
        for (std::size_t begin = 0;;) {
            const std::size_t comma = line.find(',', begin);
            fields.push_back(line.substr(begin, comma - begin));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

struct Packet {
    std::int64_t Stream = -1;
    std::string Pts, Duration;
    std::uint64_t Bytes = 0;
};

// Every packet of the file, in the order ffprobe reads them.
std::vector<Packet> Packets(const std::string& ffprobe, const std::string& path, const CancelToken* cancel)
{
    std::vector<Packet> packets;
    // "index,pts_time,duration_time,size", in ffprobe's own order of the fields.
    for (auto& fields : Rows(Ask(ffprobe, path, {"-show_entries", "packet=stream_index,pts_time,duration_time,size", "-of", "csv=p=0"}, cancel)))
        if (fields.size() == 4)
            packets.push_back({TextToInt64Def(fields[0], -2), std::move(fields[1]), std::move(fields[2]),
                               static_cast<std::uint64_t>(TextToInt64Def(fields[3], 0))});
    return packets;
}

void AddToSpan(VideoSpan& span, const Packet& packet)
{
    if (packet.Pts == "N/A")
        return;
    try {
        span.Add(ParsePlainDecimal(packet.Pts), packet.Duration == "N/A" ? 0 : ParsePlainDecimal(packet.Duration));
    } catch (const std::runtime_error&) {
    }
}

} // namespace

[[noreturn]] void ProbeCancelled(const std::string& path)
{
    throw EStatus(Exit::Interrupted, "cancelled while '" + path + "' was read");
}

FilmFacts ProbeFilmByFfprobe(const std::string& path, bool streams, const std::string& ffmpeg, const CancelToken* cancel)
{
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const std::string ffprobe = Ffprobe(ffmpeg);
    const std::string answer = Ask(ffprobe, path,
                                   {"-show_entries",
                                    "stream=index,codec_type,codec_name,avg_frame_rate,sample_rate,channels,width,height,sample_aspect_ratio:"
                                    "stream_disposition=attached_pic:stream_side_data=rotation:stream_tags=rotate:"
                                    "format=duration,start_time,format_name",
                                    "-of", "json"},
                                   cancel);
    FilmFacts facts;
    bool video = false;
    std::int64_t videoIndex = -1;
    std::set<std::int64_t> subtitles;
    // Each audio stream's index, in the order of the tracks.
    std::vector<std::int64_t> tracks;
    bool attached = false;
    std::string duration, start, format;
    try {
        const auto doc = nlohmann::json::parse(answer);
        for (const auto& stream : doc.value("streams", nlohmann::json::array())) {
            const std::string type = stream.value("codec_type", "");
            if (type == "video" && !video) {
                video = true;
                videoIndex = stream.value("index", std::int64_t{-1});
                const std::string rate = stream.value("avg_frame_rate", "");
                facts.FrameRate = Ratio(rate);
                if (facts.FrameRate > 0) {
                    facts.FrameRateNum = TextToInt64Def(rate.substr(0, rate.find('/')), 0);
                    facts.FrameRateDen = TextToInt64Def(rate.substr(rate.find('/') + 1), 0);
                }
                facts.Width = stream.value("width", 0);
                facts.Height = stream.value("height", 0);
                // "64:45"; "0:1" or "N/A" where the container says nothing.
                const std::string pixel = stream.value("sample_aspect_ratio", "");
                if (const std::size_t colon = pixel.find(':'); colon != std::string::npos) {
                    const std::int64_t w = TextToInt64Def(pixel.substr(0, colon), 0), h = TextToInt64Def(pixel.substr(colon + 1), 0);
                    if (w > 0 && h > 0 && w < 100000 && h < 100000) {
                        facts.PixelWidth = static_cast<int>(w);
                        facts.PixelHeight = static_cast<int>(h);
                    }
                }
                attached = stream.value("disposition", nlohmann::json::object()).value("attached_pic", 0) != 0;
                // The display matrix's turn, counterclockwise; an older FFmpeg gives it as the
                // "rotate" tag, clockwise.
                std::optional<double> degrees;
                for (const auto& side : stream.value("side_data_list", nlohmann::json::array()))
                    if (side.contains("rotation") && side["rotation"].is_number())
                        degrees = side["rotation"].get<double>();
                if (const auto tags = stream.value("tags", nlohmann::json::object()); !degrees && tags.contains("rotate"))
                    if (const auto clockwise = TryTextToInt(tags.value("rotate", "")))
                        degrees = -static_cast<double>(*clockwise);
                if (degrees)
                    TurnUpright(facts, QuarterTurn(*degrees));
            }
            if (type == "audio") {
                tracks.push_back(stream.value("index", std::int64_t{-1}));
                facts.Audio.push_back({static_cast<int>(TextToInt64Def(stream.value("sample_rate", ""), 0)),
                                       stream.value("channels", 0), stream.value("codec_name", ""), {}});
            }
            if (type == "subtitle")
                subtitles.insert(stream.value("index", std::int64_t{-1}));
        }
        const auto container = doc.value("format", nlohmann::json::object());
        duration = container.value("duration", "");
        start = container.value("start_time", "");
        format = container.value("format_name", "");
    } catch (const nlohmann::json::exception&) {
        throw EProbeError(ffprobe + " gave no answer that can be read");
    }
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    if (attached)
        throw EProbeError("'" + path + "' is a sound with a still picture, not a film");
    if (StillPictureFormat(format.substr(0, format.find(','))))
        throw EProbeError("'" + path + "' is a still picture, not a film");
    try {
        facts.Length = ParseDecimalSeconds(duration);
    } catch (const EQuantityError&) {
    }
    if (facts.Length.Microseconds <= 0)
        throw EProbeError("'" + path + "' gives no duration in its container");
    const std::int64_t first = Microseconds(start);
    if (first > LateStartMicroseconds && !DurationFromTimeStamps(format.substr(0, format.find(',')))) {
        // From the last keyframe before the end, whose time no film passes, to the end.
        const std::string from = std::to_string(static_cast<double>(first + facts.Length.Microseconds) / 1e6) + "%";
        std::int64_t end = 0;
        for (const auto& row : Rows(Ask(ffprobe, path, {"-read_intervals", from, "-show_entries", "packet=pts_time,duration_time",
                                                         "-of", "csv=p=0"}, cancel)))
            if (row.size() == 2)
                end = std::max(end, Microseconds(row[0]) + Microseconds(row[1]));
        if (end > first)
            facts.Length = {end - first};
    }
    facts.SubtitleStreams = static_cast<int>(subtitles.size());
    if (streams) {
        std::uint64_t videoBytes = 0;
        std::int64_t videoPackets = 0;
        VideoSpan span;
        double end = 0;
        for (const Packet& packet : Packets(ffprobe, path, cancel)) {
            // Seconds from the film's start.
            double at = 0;
            try {
                at = packet.Pts == "N/A" ? 0 : ParsePlainDecimal(packet.Pts) - static_cast<double>(first) / 1e6;
                if (packet.Pts != "N/A")
                    end = std::max(end, at + (packet.Duration == "N/A" ? 0 : ParsePlainDecimal(packet.Duration)));
            } catch (const std::runtime_error&) {
            }
            if (subtitles.count(packet.Stream))
                facts.Subtitles.Add(at, packet.Bytes);
            if (const auto track = std::find(tracks.begin(), tracks.end(), packet.Stream); track != tracks.end())
                facts.Audio[static_cast<std::size_t>(track - tracks.begin())].Bytes.Add(at, packet.Bytes);
            if (packet.Stream == videoIndex) {
                videoBytes += packet.Bytes;
                ++videoPackets;
                AddToSpan(span, packet);
            }
        }
        TakeAsRead(facts, end);
        facts.VideoBps = VideoBpsOf(videoBytes, span.Seconds(videoPackets), facts.Length);
    }
    return facts;
}

PacketTally CountPacketsByFfprobe(const std::string& path, const std::string& ffmpeg)
{
    const std::string ffprobe = Ffprobe(ffmpeg);
    // The video stream as FFmpeg picks it: the first one ("v:0"), its index for the packets.
    const auto index = Rows(Ask(ffprobe, path, {"-select_streams", "v:0", "-show_entries", "stream=index", "-of", "csv=p=0"}));
    const std::int64_t videoIndex = index.empty() ? -1 : TextToInt64Def(index.front().front(), -1);
    PacketTally tally;
    VideoSpan span;
    for (const Packet& packet : Packets(ffprobe, path, nullptr)) {
        const bool isVideo = packet.Stream == videoIndex;
        (isVideo ? tally.VideoBytes : tally.OtherBytes) += packet.Bytes;
        ++(isVideo ? tally.VideoPackets : tally.OtherPackets);
        if (isVideo)
            AddToSpan(span, packet);
    }
    tally.VideoSeconds = span.Seconds(tally.VideoPackets);
    return tally;
}

} // namespace lumeto::fit
