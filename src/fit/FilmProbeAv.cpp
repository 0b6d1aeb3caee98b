// SPDX-License-Identifier: MIT
// The length as FFmpeg's own demuxers read it, the very figure ffprobe reports as the format's
// duration. The library is loaded only when a film is to be read: linked in, its hundred-odd
// dependencies would be loaded at every start, a hundred times what a rate takes to compute.
// Where it cannot be loaded, ffprobe reads the film.
#include "fit/FilmProbe.h"
#include "fit/Services.h"

#include "platform/FileProbe.h"
#include "platform/Process.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lumeto::fit {
namespace {

// The library of the major version these headers describe.
constexpr const char* AvFormatLibrary = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

struct AvFormat {
    decltype(&avformat_open_input) OpenInput = nullptr;
    decltype(&avformat_find_stream_info) FindStreamInfo = nullptr;
    decltype(&avformat_close_input) CloseInput = nullptr;
    decltype(&av_log_set_level) SetLogLevel = nullptr;
    decltype(&av_read_frame) ReadFrame = nullptr;
    decltype(&av_packet_alloc) PacketAlloc = nullptr;
    decltype(&av_packet_unref) PacketUnref = nullptr;
    decltype(&av_packet_free) PacketFree = nullptr;
    decltype(&av_find_best_stream) FindBestStream = nullptr;
    decltype(&av_seek_frame) SeekFrame = nullptr;
    decltype(&av_rescale_q) RescaleQ = nullptr;
    decltype(&avcodec_get_name) CodecName = nullptr;
    decltype(&av_stream_get_side_data) SideData = nullptr;
    decltype(&av_display_rotation_get) RotationOf = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once, and kept for the rest of the run.
const AvFormat* LoadAvFormat()
{
    static const AvFormat* const loaded = [] () -> const AvFormat* {
        void* library = dlopen(AvFormatLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static AvFormat av;
        // libavutil's and libavcodec's functions come through libavformat, which depends on them.
        if (!Bind(library, "avformat_open_input", av.OpenInput) ||
            !Bind(library, "avformat_find_stream_info", av.FindStreamInfo) ||
            !Bind(library, "avformat_close_input", av.CloseInput) || !Bind(library, "av_log_set_level", av.SetLogLevel) ||
            !Bind(library, "av_read_frame", av.ReadFrame) || !Bind(library, "av_packet_alloc", av.PacketAlloc) ||
            !Bind(library, "av_packet_unref", av.PacketUnref) || !Bind(library, "av_packet_free", av.PacketFree) ||
            !Bind(library, "av_find_best_stream", av.FindBestStream) || !Bind(library, "av_seek_frame", av.SeekFrame) ||
            !Bind(library, "av_rescale_q", av.RescaleQ) || !Bind(library, "avcodec_get_name", av.CodecName) ||
            !Bind(library, "av_stream_get_side_data", av.SideData) || !Bind(library, "av_display_rotation_get", av.RotationOf))
            return nullptr;
        av.SetLogLevel(AV_LOG_QUIET);
        return &av;
    }();
    return loaded;
}

using Context = std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)>;

// Only called once LoadAvFormat has answered.
const AvFormat& Library() { return *LoadAvFormat(); }

Context Open(const std::string& path)
{
    // Only a regular file is opened, so that neither a pipe nor a device can keep the probe
    // waiting.
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const AvFormat& av = Library();
    AVFormatContext* raw = nullptr;
    // "file:" keeps a name such as "http://x" or "concat:a|b" a file name.
    if (av.OpenInput(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    Context context(raw, [](AVFormatContext* c) { LoadAvFormat()->CloseInput(&c); });
    if (av.FindStreamInfo(context.get(), nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    return context;
}

// Every packet of the file, read through, not decoded: their sizes are what a copy writes.
template <typename F>
void EachPacket(const std::string& path, AVFormatContext* context, F&& onPacket, const CancelToken* cancel = nullptr)
{
    const AvFormat& av = Library();
    AVPacket* packet = av.PacketAlloc();
    if (!packet)
        throw EProbeError("no memory to read '" + path + "'");
    bool stopped = false;
    while (!(stopped = cancel && cancel->Cancelled()) && av.ReadFrame(context, packet) >= 0) {
        onPacket(*packet);
        av.PacketUnref(packet);
    }
    av.PacketFree(&packet);
    if (stopped)
        ProbeCancelled(path);
}

} // namespace

FilmFacts ProbeFilm(const std::string& path, bool streams, const std::string& ffmpeg, const CancelToken* cancel)
{
    if (!LoadAvFormat())
        return ProbeFilmByFfprobe(path, streams, ffmpeg, cancel);
    const Context context = Open(path);
    const AvFormat& av = Library();
    FilmFacts facts;
    bool video = false;
    int videoIndex = -1;
    // Each stream's place among the audio tracks, -1 for the others.
    std::vector<int> trackOf(context->nb_streams, -1);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && !video) {
            video = true;
            videoIndex = static_cast<int>(i);
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                throw EProbeError("'" + path + "' is a sound with a still picture, not a film");
            if (stream->avg_frame_rate.den > 0 && stream->avg_frame_rate.num > 0) {
                facts.FrameRate = static_cast<double>(stream->avg_frame_rate.num) / stream->avg_frame_rate.den;
                facts.FrameRateNum = stream->avg_frame_rate.num;
                facts.FrameRateDen = stream->avg_frame_rate.den;
            }
            facts.Width = codec->width;
            facts.Height = codec->height;
            const AVRational pixel = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : codec->sample_aspect_ratio;
            if (pixel.num > 0 && pixel.den > 0) {
                facts.PixelWidth = pixel.num;
                facts.PixelHeight = pixel.den;
            }
            std::size_t bytes = 0;
            const std::uint8_t* matrix = av.SideData(stream, AV_PKT_DATA_DISPLAYMATRIX, &bytes);
            if (matrix && bytes >= 9 * sizeof(std::int32_t)) {
                const double degrees = av.RotationOf(reinterpret_cast<const std::int32_t*>(matrix));
                if (std::isfinite(degrees))
                    TurnUpright(facts, QuarterTurn(degrees));
            }
        }
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            trackOf[i] = static_cast<int>(facts.Audio.size());
            facts.Audio.push_back({codec->sample_rate, codec->ch_layout.nb_channels, av.CodecName(codec->codec_id), {}});
        }
        facts.SubtitleStreams += codec->codec_type == AVMEDIA_TYPE_SUBTITLE;
    }
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    if (StillPictureFormat(context->iformat->name))
        throw EProbeError("'" + path + "' is a still picture, not a film");
    if (context->duration == AV_NOPTS_VALUE || context->duration <= 0)
        throw EProbeError("'" + path + "' gives no duration in its container");
    static_assert(AV_TIME_BASE == 1000000, "durations are taken in microseconds");
    facts.Length = {context->duration};
    const std::int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    const bool late = context->start_time != AV_NOPTS_VALUE && context->start_time > LateStartMicroseconds &&
                      !DurationFromTimeStamps(context->iformat->name);
    std::int64_t end = 0;
    std::uint64_t videoBytes = 0;
    std::int64_t videoPackets = 0;
    VideoSpan span;
    const auto measure = [&](const AVPacket& packet) {
        const AVStream* stream = context->streams[packet.stream_index];
        // Seconds from the film's start.
        const double at = packet.pts == AV_NOPTS_VALUE
                              ? 0
                              : static_cast<double>(av.RescaleQ(packet.pts, stream->time_base, AVRational{1, AV_TIME_BASE}) - start) / 1e6;
        const auto bytes = static_cast<std::uint64_t>(packet.size);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            facts.Subtitles.Add(at, bytes);
        if (const int track = trackOf[static_cast<std::size_t>(packet.stream_index)]; track >= 0)
            facts.Audio[static_cast<std::size_t>(track)].Bytes.Add(at, bytes);
        if (packet.stream_index == videoIndex) {
            videoBytes += static_cast<std::uint64_t>(packet.size);
            ++videoPackets;
            if (packet.pts != AV_NOPTS_VALUE)
                span.Add(static_cast<double>(packet.pts) * stream->time_base.num / stream->time_base.den,
                         static_cast<double>(packet.duration) * stream->time_base.num / stream->time_base.den);
        }
        if (packet.pts != AV_NOPTS_VALUE)
            end = std::max(end, av.RescaleQ(packet.pts + packet.duration, stream->time_base, AVRational{1, AV_TIME_BASE}));
    };
    if (streams) {
        EachPacket(path, context.get(), measure, cancel);
    } else if (late) {
        // The last packets are enough: from the last keyframe before the end.
        if (av.SeekFrame(context.get(), -1, context->start_time + context->duration, AVSEEK_FLAG_BACKWARD) >= 0)
            EachPacket(path, context.get(), measure, cancel);
    }
    if (late && end > context->start_time)
        facts.Length = {end - context->start_time};
    if (streams) {
        TakeAsRead(facts, static_cast<double>(end - start) / 1e6);
        facts.VideoBps = VideoBpsOf(videoBytes, span.Seconds(videoPackets), facts.Length);
    }
    return facts;
}

PacketTally CountPackets(const std::string& path, const std::string& ffmpeg)
{
    if (!LoadAvFormat())
        return CountPacketsByFfprobe(path, ffmpeg);
    const Context context = Open(path);
    const int video = Library().FindBestStream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    PacketTally tally;
    VideoSpan span;
    EachPacket(path, context.get(), [&](const AVPacket& packet) {
        const bool isVideo = packet.stream_index == video;
        (isVideo ? tally.VideoBytes : tally.OtherBytes) += static_cast<std::uint64_t>(packet.size);
        ++(isVideo ? tally.VideoPackets : tally.OtherPackets);
        if (isVideo && packet.pts != AV_NOPTS_VALUE) {
            const AVRational base = context->streams[video]->time_base;
            span.Add(static_cast<double>(packet.pts) * base.num / base.den,
                     static_cast<double>(packet.duration) * base.num / base.den);
        }
    });
    tally.VideoSeconds = span.Seconds(tally.VideoPackets);
    return tally;
}

} // namespace lumeto::fit
