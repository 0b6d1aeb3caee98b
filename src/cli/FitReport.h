// SPDX-License-Identifier: MIT
#pragma once
// fit's report as lumeto-cli writes it: its lines on standard output, its notes and progress on
// standard error, and its JSON document.

#include "cli/Options.h"
#include "fit/Fitting.h"
#include "fit/FitLines.h"
#include "fit/Progress.h"
#include "fit/Services.h"
#include "platform/Process.h"
#include "fit/Rates.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace lumeto::cli {

using namespace lumeto::fit;

Json PictureJson(const FitPlan& plan);
void DescribePlan(const FitPlan& plan, Json& doc);
void DescribeEncodes(const FitPlan& plan, const LoopOutcome& o, Json& doc);

// One line on standard error, where it is a terminal, kept up to date with the run of FFmpeg
// under way. Where the terminal takes no escapes (an old Windows console), the line is
// overwritten with spaces instead.
class ProgressLine final : public ProgressSink {
public:
    ProgressLine(bool shown, std::ostream& err) : shown_(shown), escapes_(shown && TerminalTakesEscapes()), err_(err) {}

    void Progressed(const RunProgress& p) override
    {
        if (!shown_)
            return;
        const std::string left = p.SecondsLeft ? MinutesAndSeconds(*p.SecondsLeft) : "--:--";
        Draw(p.What + ": " + std::to_string(static_cast<int>(p.Share * 100)) + " %" + (p.Speed.empty() ? "" : " at " + p.Speed) +
             ", " + left + " left");
    }
    void RunEnded() override
    {
        if (shown_)
            Draw("");
    }

    void Draw(const std::string& line)
    {
        if (!shown_)
            return;
        err_ << '\r' << line;
        if (escapes_)
            err_ << "\x1b[K";
        else if (drawn_ > line.size())
            err_ << std::string(drawn_ - line.size(), ' ') << '\r' << line;
        drawn_ = line.size();
        err_ << std::flush;
    }

private:
    bool shown_;
    bool escapes_;
    std::ostream& err_;
    std::size_t drawn_ = 0;
};

// The probe reads every packet of the film, a minute of a film's gigabytes from a cold disk: on
// a terminal a line says so while it does.
Services SayingItReads(const FitOptions& options, std::ostream& err, const Services& services);

// The fit's lines and its document as it goes: what was chosen and each encode on standard
// output (none with --json), notes on standard error, and the progress line.
class Reporter final : public FitEvents {
public:
    // Its progress on a line of its own, where `progress`; else to `sink`, where there is one.
    Reporter(std::ostream& out, std::ostream& err, Json& doc, bool json, bool progress, ProgressSink* sink = nullptr)
        : out_(out), err_(err), doc_(doc), json_(json), line_(progress, err), sink_(sink)
    {
    }

    void Progressed(const RunProgress& p) override { sink_ ? sink_->Progressed(p) : line_.Progressed(p); }
    void RunEnded() override { sink_ ? sink_->RunEnded() : line_.RunEnded(); }

    void Planned(const FitPlan& plan) override
    {
        DescribePlan(plan, doc_);
        for (const std::string& note : plan.Notes)
            err_ << ProgramName << ": " << note << '\n';
    }
    void NotCopied(const FitPlan&, const std::string& why) override { err_ << ProgramName << ": " << why << '\n'; }
    void Scored(const FitPlan& plan) override
    {
        Json scored = Json::array();
        for (const Candidate& c : plan.Candidates)
            scored.push_back({{"width", c.Width}, {"height", c.Height}, {"ssim", c.Ssim}, {"sample_kbps", c.SampleBps / 1000}});
        doc_["picture"].update(PictureJson(plan));
        doc_["picture"]["candidates"] = std::move(scored);
        doc_["picture"]["scoring_seconds"] = plan.Candidates.front().FfmpegSeconds;
    }
    void Encoding(const FitPlan& plan) override
    {
        if (!json_)
            WriteChoices(plan, out_);
    }
    void Encoded(const FitPlan& plan, const LoopOutcome& sofar) override
    {
        DescribeEncodes(plan, sofar, doc_);
        if (!json_) {
            WriteEncode(plan, sofar, out_);
            out_.flush();
        }
    }
    void SourceSizeInstead(const FitPlan& plan, const LoopOutcome& first, int width, int height) override
    {
        err_ << ProgramName << ": " << SourceSizeInsteadLine(plan, first, width, height) << '\n';
        doc_["picture"]["tried_first"] = {{"width", width}, {"height", height}, {"ending", EndingName(first.End)},
                                          {"encodes", first.Encodes.size()}};
        doc_["picture"].update(PictureJson(plan));
        if (!json_)
            WritePicture(plan, out_);
    }
    void Ended(const FitPlan& plan, const LoopOutcome& o) override
    {
        DescribeEncodes(plan, o, doc_);
        doc_["ending"] = EndingName(o.End);
        if (const std::string why = EndingWhy(plan, o); !why.empty())
            doc_["note"] = why;
    }
    void Written(const FitPlan& plan, const FilmFacts& written) override
    {
        doc_["picture"]["width"] = written.Width;
        doc_["picture"]["height"] = written.Height;
        doc_["picture"]["bits_per_pixel"] =
            BitsPerPixel(static_cast<double>(plan.FirstBps), written.Width, written.Height, written.FrameRate);
        doc_["fps"]["fps"] = written.FrameRate;
        if (!json_)
            WriteWritten(plan, written, out_);
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    Json& doc_;
    bool json_;
    ProgressLine line_;
    ProgressSink* sink_;
};


// The document and last line of a film written; with --json the document is printed.
Exit Delivered(const FitRecord& record, std::ostream& out, Json& doc);

// The file-system error no check foresaw, as a sentence that names the file.
EStatus FileFailure(const std::filesystem::filesystem_error& e);

} // namespace lumeto::cli
