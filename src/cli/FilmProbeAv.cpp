// SPDX-License-Identifier: MIT
// The length as FFmpeg's own demuxers read it, the very figure ffprobe reports as the format's
// duration. The library is loaded only when a film is to be read: linked in, its hundred-odd
// dependencies would be loaded at every start, a hundred times what a rate takes to compute.
#include "cli/FilmProbe.h"

#include "cli/Cli.h"
#include "core/FileProbe.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <memory>

namespace lumeto::cli {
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
            !Bind(library, "av_packet_unref", av.PacketUnref) || !Bind(library, "av_packet_free", av.PacketFree))
            return nullptr;
        av.SetLogLevel(AV_LOG_QUIET);
        return &av;
    }();
    return loaded;
}

} // namespace

FilmFacts ProbeFilm(const std::string& path, bool streams)
{
    // Only a regular file is opened, so that neither a pipe nor a device can keep the probe
    // waiting.
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    const AvFormat* av = LoadAvFormat();
    if (!av)
        throw EProbeError(std::string("FFmpeg's ") + AvFormatLibrary +
                          " cannot be loaded; install it (on Debian, the package libavformat" +
                          AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR) + ")");
    AVFormatContext* raw = nullptr;
    // "file:" keeps a name such as "http://x" or "concat:a|b" a file name.
    if (av->OpenInput(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    const auto close = [av](AVFormatContext* context) { av->CloseInput(&context); };
    const std::unique_ptr<AVFormatContext, decltype(close)> context(raw, close);
    if (av->FindStreamInfo(context.get(), nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    FilmFacts facts;
    bool video = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVMediaType type = context->streams[i]->codecpar->codec_type;
        video = video || type == AVMEDIA_TYPE_VIDEO;
        facts.AudioStreams += type == AVMEDIA_TYPE_AUDIO;
        facts.SubtitleStreams += type == AVMEDIA_TYPE_SUBTITLE;
    }
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    if (context->duration == AV_NOPTS_VALUE || context->duration <= 0)
        throw EProbeError("'" + path + "' gives no duration in its container");
    static_assert(AV_TIME_BASE == 1000000, "durations are taken in microseconds");
    facts.Length = {context->duration};
    if (streams && facts.SubtitleStreams > 0) {
        // Read through, not decoded: the packets' sizes are what a copy writes.
        AVPacket* packet = av->PacketAlloc();
        if (!packet)
            throw EProbeError("no memory to read '" + path + "'");
        while (av->ReadFrame(context.get(), packet) >= 0) {
            if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
                facts.SubtitleBytes += static_cast<std::uint64_t>(packet->size);
            av->PacketUnref(packet);
        }
        av->PacketFree(&packet);
    }
    return facts;
}

} // namespace lumeto::cli
