// SPDX-License-Identifier: MIT
// lumeto-cli fit FILM... -o FOLDER: several films, each reported whole as it ends, one progress
// line for all of them, and the total against the budget.
#include "cli/Fit.h"

#include "cli/FitReport.h"
#include "cli/Options.h"
#include "fit/FitLines.h"
#include "fit/FittingMany.h"
#include "fit/Rates.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::uint64_t bytes) { return IntToText(static_cast<std::int64_t>(bytes)); }

// A film's name as the progress line gives it: short enough for several on one line.
std::string Short(const std::string& path, std::size_t most)
{
    std::string name = TextOf(PathOf(path).filename());
    if (name.size() > most) {
        // Cut on a character's first byte, so that a name in any script stays whole UTF-8.
        std::size_t cut = most - 3;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = name.substr(0, cut) + "...";
    }
    return name;
}

class ManyReport final : public ManyEvents {
public:
    ManyReport(const ManyOptions& o, std::ostream& out, std::ostream& err, bool progress)
        : o_(o), out_(out), err_(err), line_(progress, err), json_(o.Each.Json), progress_(o.Films.size())
    {
        for (std::size_t n = 0; n < o.Films.size(); ++n)
            films_.push_back(std::make_unique<Film>(*this, n));
    }

    FitEvents& Of(std::size_t n) override { return *films_[n]->Report; }

    void Measured(const ManyRecord& sofar, std::size_t n) override
    {
        record_ = &sofar;
        progress_.Measured(n);
        Draw();
    }

    void Shared(const ManyRecord& sofar) override
    {
        record_ = &sofar;
        if (json_)
            return;
        line_.Draw("");
        const std::size_t count = sofar.Films.size();
        out_ << count << " films into '" << o_.Folder << "', " << Bytes(o_.Size.Value) << " bytes "
             << (sofar.Shared ? "for all of them (" + o_.Each.Names.Size : "for each (--each") << " " << o_.Size.Text << ")"
             << (sofar.Shared ? ", " + SharedBy(sofar) + ":" : ":") << '\n';
        for (const ManyFilm& f : sofar.Films)
            out_ << SharedLine(f, sofar.Shared) << '\n';
        out_.flush();
    }

    void Starting(const ManyRecord& sofar, std::size_t n) override
    {
        record_ = &sofar;
        progress_.Starting(n);
        Draw();
    }

    void Retrying(const ManyRecord& sofar, std::size_t n, const std::string& why) override
    {
        record_ = &sofar;
        Film& film = *films_[n];
        progress_.Retrying(n);
        line_.Draw("");
        // What the first try said is left out: it is fitted again from the start.
        film.Out.str("");
        film.Err.str("");
        film.Doc = Json();
        err_ << ProgramName << ": '" << sofar.Films[n].Input << "': " << why << "; it is fitted again, given that much\n";
        Draw();
    }

    void Done(const ManyRecord& sofar, std::size_t n) override
    {
        record_ = &sofar;
        Film& film = *films_[n];
        const ManyFilm& f = sofar.Films[n];
        progress_.Done(n);
        line_.Draw("");
        if (f.Record)
            Delivered(*f.Record, film.Out, film.Doc);
        if (!json_) {
            out_ << FilmLine(f, n, sofar.Films.size(), sofar.Shared) << '\n' << film.Out.str();
        }
        film.Out.str("");
        err_ << film.Err.str();
        film.Err.str("");
        if (f.Now == ManyFilm::State::Failed)
            err_ << ProgramName << ": '" << f.Input << "': " << f.Failure << '\n';
        out_.flush();
        Draw();
    }

    // The report's end: each film, and the total against the budget.
    Exit Finish(const ManyRecord& r)
    {
        line_.Draw("");
        for (std::size_t n = 0; n < r.Films.size(); ++n) {
            const ManyFilm& f = r.Films[n];
            if (f.Now == ManyFilm::State::Failed && !f.Record && f.Failure.rfind("not begun", 0) == 0)
                err_ << ProgramName << ": '" << f.Input << "': " << f.Failure << '\n';
        }
        const std::uint64_t bytes = r.Bytes();
        const bool all = std::all_of(r.Films.begin(), r.Films.end(), [](const ManyFilm& f) { return f.Delivered(); });
        const bool within = r.Shared ? r.Goal.Holds(bytes) : std::all_of(r.Films.begin(), r.Films.end(), [&](const ManyFilm& f) {
            return f.Now != ManyFilm::State::Failed && r.Goal.Holds(f.Bytes);
        });
        const Exit status = r.Status();
        if (json_) {
            Json films = Json::array();
            for (std::size_t n = 0; n < r.Films.size(); ++n)
                films.push_back(FilmJson(r.Films[n], films_[n]->Doc));
            Json doc = {{"folder", o_.Folder},
                        {"shared", r.Shared},
                        {"shared_by", r.Shared ? Json(r.Scored ? "score" : "need") : Json(nullptr)},
                        {"target_bytes", r.Goal.Target},
                        {"bytes", bytes},
                        {"distance_bytes", Off(bytes, r.Shared ? r.Goal.Target : r.Goal.Target * r.Films.size())},
                        {"within_window", all && within},
                        {"jobs", r.Jobs},
                        {"fitted", all},
                        {"films", std::move(films)}};
            if (status != Exit::Answer)
                doc["status"] = static_cast<int>(status);
            out_ << JsonText(doc) << '\n';
            return status;
        }
        out_ << "all " << r.Films.size() << " films:\n";
        for (const ManyFilm& f : r.Films) {
            out_ << "  '" << f.Output << "': ";
            if (f.Now == ManyFilm::State::Failed) {
                out_ << "not made\n";
                continue;
            }
            out_ << Bytes(f.Bytes) << " bytes of its share " << Bytes(f.Share);
            if (f.Now == ManyFilm::State::Kept) {
                out_ << ", kept from the run before\n";
                continue;
            }
            const FitPlan& plan = f.Record->Plan;
            const auto [width, height] = plan.OutSize();
            out_ << ", " << (f.Record->Copied ? std::string("copied") : IntToText(static_cast<std::int64_t>(f.Record->Outcome.Encodes.size())) + " encode(s)")
                 << ", " << width << "x" << height;
            for (const Candidate& c : plan.Candidates)
                if (c.Width == width && c.Height == height)
                    out_ << ", SSIM " << Fixed(c.Ssim, 4) << " on samples";
            out_ << '\n';
        }
        if (r.Shared)
            out_ << "total: " << Bytes(bytes) << " bytes, " << Distance(bytes, r.Goal.Target)
                 << (within ? ": within 0.4 % under the budget" : all ? ": outside 0.4 % under the budget" : "") << '\n';
        else
            out_ << "total: " << Bytes(bytes) << " bytes\n";
        return status;
    }

private:
    // A film's report, kept until it ends; and how far it has come, for the line.
    struct Film final : ProgressSink {
        Film(ManyReport& owner, std::size_t n) : Owner(owner), N(n)
        {
            Report = std::make_unique<Reporter>(Out, Err, Doc, owner.json_, false, this);
        }
        void Progressed(const RunProgress& p) override
        {
            Owner.progress_.Progressed(N, p, Owner.record_ ? Owner.record_->Films[N].Seconds : 0);
            Owner.Draw();
        }
        void RunEnded() override
        {
            Owner.progress_.RunEnded(N);
            Owner.Draw();
        }

        ManyReport& Owner;
        std::size_t N;
        std::ostringstream Out, Err;
        Json Doc;
        std::unique_ptr<Reporter> Report;
    };

    Json FilmJson(const ManyFilm& f, Json doc) const
    {
        static constexpr const char* states[] = {"waiting", "running", "made", "kept", "failed"};
        doc["input"] = f.Input;
        doc["output"] = f.Output;
        doc["state"] = states[static_cast<int>(f.Now)];
        doc["share_bytes"] = f.Share;
        doc["share_why"] = f.ShareWhy;
        doc["need_kbps"] = f.NeedBps > 0 ? Json(f.NeedBps / 1000) : Json(nullptr);
        doc["ssim_slope"] = f.ScoreSlope ? Json(*f.ScoreSlope) : Json(nullptr);
        doc["seconds"] = f.Seconds;
        if (f.Delivered())
            doc["bytes"] = f.Bytes;
        if (f.Now == ManyFilm::State::Failed) {
            doc["fitted"] = false;
            doc["error"] = f.Failure;
            doc["status"] = static_cast<int>(f.Status);
        }
        if (f.Now == ManyFilm::State::Kept)
            doc["fitted"] = true;
        return doc;
    }

    // Every film under way, and the whole, weighed by the films' lengths.
    void Draw()
    {
        if (!record_)
            return;
        std::size_t under = 0;
        for (std::size_t n = 0; n < films_.size(); ++n)
            under += progress_.AtWork(n);
        std::string running;
        for (std::size_t n = 0; n < films_.size(); ++n) {
            if (!progress_.AtWork(n))
                continue;
            const std::string name = Short(record_->Films[n].Input, under > 1 ? 16 : 40);
            const std::string& now = progress_.Now(n);
            running += (running.empty() ? "" : ", ") +
                       (under == 1 ? "film " + IntToText(static_cast<std::int64_t>(n + 1)) + " of " +
                                         IntToText(static_cast<std::int64_t>(films_.size())) + " "
                                   : std::string()) +
                       name + (now.empty() ? "" : " " + now);
        }
        const auto left = progress_.SecondsLeft(*record_);
        line_.Draw((running.empty() ? std::string() : running + " | ") + "all " +
                   std::to_string(static_cast<int>(progress_.Whole(*record_) * 100)) + " %, " +
                   (left ? MinutesAndSeconds(*left) : std::string("--:--")) + " left");
    }

    const ManyOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressLine line_;
    bool json_;
    std::vector<std::unique_ptr<Film>> films_;
    ManyProgress progress_;
    const ManyRecord* record_ = nullptr;
};

} // namespace

Exit FitMany(const FitCommand& c, std::ostream& out, std::ostream& err, const Services& services)
{
    CatchInterrupts();
    const auto failed = [&](const EStatus& e) {
        err << ProgramName << ": " << e.what() << '\n';
        if (c.One.Json)
            out << JsonText(Json{{"fitted", false}, {"status", static_cast<int>(e.Status)}, {"error", e.what()}}) << '\n';
        return e.Status;
    };
    ManyOptions o;
    o.Each = c.One;
    o.Films = c.Films;
    o.Folder = c.One.Output;
    o.Ending = c.Format;
    o.Jobs = c.Jobs.value_or(0);
    o.Resume = c.Resume;
    try {
        if (c.Size && c.Each)
            Usage("--size and --each: give one budget for all the films, or a size for each of them, not both");
        if (!c.Size && !c.Each)
            Usage("--size or --each: give one budget for all the films (--size dvd), or a size for each of them (--each 25MB)");
        if (c.Films.size() > 1 && (c.One.From || c.One.To || c.One.Length))
            Usage("--from, --to and --length cut a part of one film; several films are fitted whole");
        o.Shared = c.Size.has_value();
        o.Size = c.Size ? *c.Size : *c.Each;
        ManyReport report(o, out, err, !c.One.Quiet && StandardErrorIsTerminal());
        const ManyRecord record = RunMany(o, SayingItReads(c.One, err, services), report, nullptr);
        return report.Finish(record);
    } catch (const EStatus& e) {
        return failed(e);
    } catch (const fs::filesystem_error& e) {
        return failed(FileFailure(e));
    }
}

} // namespace lumeto::cli
