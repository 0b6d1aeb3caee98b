// SPDX-License-Identifier: MIT
// The length as FFmpeg's own demuxers read it, the very figure ffprobe reports as the format's
// duration.
#include "cli/FilmProbe.h"

#include "cli/Cli.h"
#include "core/FileProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <memory>

namespace lumeto::cli {
namespace {

struct CloseInput {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

} // namespace

FilmLength ProbeFilmLength(const std::string& path)
{
    // Only a regular file is opened, so that neither a pipe nor a device can keep the probe
    // waiting.
    if (!ReadableFileSize(path))
        throw EProbeError("'" + path + "' is no readable file");
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* raw = nullptr;
    // "file:" keeps a name such as "http://x" or "concat:a|b" a file name.
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    const std::unique_ptr<AVFormatContext, CloseInput> context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        throw EProbeError("'" + path + "' is no film that FFmpeg can read");
    bool video = false;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        video = video || context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    if (!video)
        throw EProbeError("'" + path + "' has no video stream");
    if (context->duration == AV_NOPTS_VALUE || context->duration <= 0)
        throw EProbeError("'" + path + "' gives no duration in its container");
    static_assert(AV_TIME_BASE == 1000000, "durations are taken in microseconds");
    return {context->duration};
}

} // namespace lumeto::cli
