// SPDX-License-Identifier: MIT
#include "fit/FittingMany.h"

#include "fit/Planning.h"
#include "fit/Scratch.h"
#include "fit/Shares.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A film as the last run left it, by its full name and size: what it needs, and the output it
// made.
struct Remembered {
    std::uint64_t InputBytes = 0;
    // What its need was measured with: the encoder, the picture and frames asked for.
    std::string NeedKey;
    double NeedBps = 0;
    std::string Output;
    std::uint64_t Bytes = 0;
    bool Made = false;
    // The run's budget, and whether it was shared.
    std::uint64_t Target = 0;
    bool Shared = true;
};

class State {
public:
    explicit State(const std::string& folder) : file_(PathOf(folder) / ManyStateFile)
    {
        std::ifstream in(file_, std::ios::binary);
        if (!in)
            return;
        try {
            const Json doc = Json::parse(in);
            for (const Json& f : doc.at("films")) {
                Remembered r;
                r.InputBytes = f.at("input_bytes").get<std::uint64_t>();
                r.NeedKey = f.value("need_key", "");
                r.NeedBps = f.value("need_bps", 0.0);
                r.Output = f.value("output", "");
                r.Bytes = f.value("bytes", std::uint64_t{0});
                r.Made = f.value("made", false);
                r.Target = f.value("target", std::uint64_t{0});
                r.Shared = f.value("shared", true);
                films_[f.at("input").get<std::string>()] = r;
            }
        } catch (const Json::exception&) {
            // A file no run of this program wrote whole: nothing is known.
            films_.clear();
        }
    }

    const Remembered* Find(const std::string& input, std::uint64_t bytes) const
    {
        const auto at = films_.find(input);
        return at != films_.end() && at->second.InputBytes == bytes ? &at->second : nullptr;
    }
    Remembered& At(const std::string& input) { return films_[input]; }

    // Written whole or not at all: a run killed as it writes leaves the last one.
    void Save() const
    {
        Json films = Json::array();
        for (const auto& [input, r] : films_)
            films.push_back({{"input", input},
                             {"input_bytes", r.InputBytes},
                             {"need_key", r.NeedKey},
                             {"need_bps", r.NeedBps},
                             {"output", r.Output},
                             {"bytes", r.Bytes},
                             {"made", r.Made},
                             {"target", r.Target},
                             {"shared", r.Shared}});
        const fs::path partial = PathOf(TextOf(file_) + "." + IntToText(ProcessId()));
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << Json{{"films", films}}.dump(1) << '\n';
            if (!out)
                return;
        }
        std::error_code ignored;
        fs::rename(partial, file_, ignored);
        if (ignored)
            fs::remove(partial, ignored);
    }

private:
    fs::path file_;
    std::map<std::string, Remembered> films_;
};

// The probe's answers kept, so that a film planned again is not read again.
Services Remembering(const Services& services)
{
    struct Kept {
        std::mutex Lock;
        std::map<std::string, FilmFacts> Facts;
    };
    auto kept = std::make_shared<Kept>();
    Services remembering = services;
    remembering.FilmFactsOf = [kept, services](const std::string& path, const std::string& ffmpeg, const CancelToken* cancel) {
        {
            const std::lock_guard<std::mutex> hold(kept->Lock);
            if (const auto at = kept->Facts.find(path); at != kept->Facts.end())
                return at->second;
        }
        FilmFacts facts = services.FilmFactsOf(path, ffmpeg, cancel);
        const std::lock_guard<std::mutex> hold(kept->Lock);
        kept->Facts[path] = facts;
        return facts;
    };
    return remembering;
}

// A film's events, passed on one at a time.
class OneAtATime final : public FitEvents {
public:
    OneAtATime(std::mutex& lock, FitEvents& to, std::function<void(std::uint64_t)> naming)
        : lock_(lock), to_(to), naming_(std::move(naming))
    {
    }
    void Progressed(const RunProgress& p) override { Hold([&] { to_.Progressed(p); }); }
    void RunEnded() override { Hold([&] { to_.RunEnded(); }); }
    void Planned(const FitPlan& plan) override { Hold([&] { to_.Planned(plan); }); }
    void NotCopied(const FitPlan& plan, const std::string& why) override { Hold([&] { to_.NotCopied(plan, why); }); }
    void Scored(const FitPlan& plan) override { Hold([&] { to_.Scored(plan); }); }
    void Encoding(const FitPlan& plan) override { Hold([&] { to_.Encoding(plan); }); }
    void Encoded(const FitPlan& plan, const LoopOutcome& sofar) override { Hold([&] { to_.Encoded(plan, sofar); }); }
    void SourceSizeInstead(const FitPlan& plan, const LoopOutcome& first, int width, int height) override
    {
        Hold([&] {
            NoteSmallest(first);
            to_.SourceSizeInstead(plan, first, width, height);
        });
    }
    void Ended(const FitPlan& plan, const LoopOutcome& outcome) override
    {
        Hold([&] {
            NoteSmallest(outcome);
            to_.Ended(plan, outcome);
        });
    }
    // The smallest file the encoder made of the film where it made none within its target.
    std::optional<std::uint64_t> Smallest;
    void Written(const FitPlan& plan, const FilmFacts& written) override { Hold([&] { to_.Written(plan, written); }); }
    void Naming(const FitPlan& plan, std::uint64_t bytes) override
    {
        Hold([&] {
            naming_(bytes);
            to_.Naming(plan, bytes);
        });
    }

private:
    void NoteSmallest(const LoopOutcome& o)
    {
        // The rest of the film, as its first pass measured it, left its video no room: the
        // least is that and a little video, which the encoder may still refuse.
        if (!o.Kept && o.End == Ending::NoRate && o.First && o.Encodes.empty() && o.First->VideoSeconds > 0) {
            Smallest = std::max(Smallest.value_or(0), o.First->OtherBytes + static_cast<std::uint64_t>(1000 * o.First->VideoSeconds / 8));
            return;
        }
        if (o.Kept || o.Encodes.empty() || (o.End != Ending::LeastAbove && o.End != Ending::NoSmaller && o.End != Ending::AllAbove))
            return;
        // The smallest of each picture tried; of those, the largest, as the encoder scatters.
        std::uint64_t smallest = o.Encodes.front().Bytes;
        for (const EncodeRecord& e : o.Encodes)
            smallest = std::min(smallest, e.Bytes);
        Smallest = std::max(Smallest.value_or(0), smallest);
    }
    template <class F>
    void Hold(F&& f)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        f();
    }
    std::mutex& lock_;
    FitEvents& to_;
    std::function<void(std::uint64_t)> naming_;
};

// What a film's need depends on beside the film: the same key, the same need.
std::string NeedKey(const FitPlan& plan)
{
    std::string key = std::string(plan.With->Name) + " " + IntToText(plan.Out.Width) + "x" + IntToText(plan.Out.Height) + " " +
                      plan.Out.Fps;
    for (const std::string& arg : plan.VideoArgs)
        key += " " + arg;
    return key;
}

// `work` for each of `count`, `jobs` at once; the first failure is raised once all have ended.
void SideBySide(std::size_t count, int jobs, const std::function<void(std::size_t)>& work)
{
    std::mutex lock;
    std::size_t next = 0;
    std::exception_ptr failure;
    const auto run = [&] {
        while (true) {
            std::size_t k = 0;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (next >= count || failure)
                    return;
                k = next++;
            }
            try {
                work(k);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(lock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    if (jobs <= 1) {
        run();
    } else {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j)
            threads.emplace_back(run);
        for (std::thread& t : threads)
            t.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

std::uint64_t ManyRecord::Bytes() const
{
    std::uint64_t bytes = 0;
    for (const ManyFilm& f : Films)
        if (f.Now == ManyFilm::State::Made || f.Now == ManyFilm::State::Kept)
            bytes += f.Bytes;
    return bytes;
}

Exit ManyRecord::Status() const
{
    Exit status = Exit::Answer;
    for (const ManyFilm& f : Films)
        if (f.Now == ManyFilm::State::Failed) {
            if (f.Status == Exit::Interrupted)
                return Exit::Interrupted;
            if (status == Exit::Answer)
                status = f.Status;
        }
    return status;
}

std::vector<std::string> OutputNames(const std::vector<std::string>& films, const std::string& folder, const std::string& ending)
{
    std::set<std::string> sources, taken;
    std::error_code ignored;
    for (const std::string& film : films)
        sources.insert(Lower(TextOf(fs::absolute(PathOf(film), ignored).lexically_normal())));
    std::vector<std::string> names;
    for (const std::string& film : films) {
        const fs::path path = PathOf(film);
        std::string extension = ending.empty() ? Lower(TextOf(path.extension())) : ending;
        if (std::none_of(KnownContainers().begin(), KnownContainers().end(),
                         [&](const Container& c) { return c.Extension == extension; }))
            extension = ".mkv";
        const std::string stem = TextOf(path.stem());
        const auto full = [&](const std::string& base) {
            return Lower(TextOf(fs::absolute(PathOf(folder) / PathOf(base + extension), ignored).lexically_normal()));
        };
        const std::string first = sources.count(full(stem)) ? stem + "-fit" : stem;
        std::string base = first;
        for (int n = 2; sources.count(full(base)) || taken.count(full(base)); ++n)
            base = first + "-" + IntToText(n);
        taken.insert(full(base));
        const auto name = [&](const std::string& b) { return TextOf(PathOf(folder) / PathOf(b + extension)); };
        names.push_back(name(base));
    }
    return names;
}

int JobsFor(unsigned cores, std::size_t films)
{
    // An encoder keeps up to four cores busy on a film of its own; past that, films side by side
    // use what it leaves idle.
    const int jobs = std::max(1, static_cast<int>(cores / 4));
    return std::clamp(jobs, 1, std::max(1, static_cast<int>(films)));
}

ManyRecord RunMany(const ManyOptions& o, const Services& given, ManyEvents& events, const CancelToken* cancel)
{
    const Services services = Remembering(given);
    const InputNames& names = o.Each.Names;
    if (o.Films.empty())
        Usage("no film to fit");
    std::error_code error;
    if (!fs::is_directory(PathOf(o.Folder), error)) {
        if (fs::exists(PathOf(o.Folder), error))
            Usage(names.Output + " '" + o.Folder + "': several films are written into a folder, and this is a file");
        fs::create_directories(PathOf(o.Folder), error);
        if (error)
            NoAnswer(names.Output + " '" + o.Folder + "': the folder cannot be made: " + error.message());
    }
    ManyRecord r;
    r.Shared = o.Shared;
    r.Goal = Window(o.Size.Value);
    const std::vector<std::string> outputs = OutputNames(o.Films, o.Folder, o.Ending);
    State state(o.Folder);
    std::vector<std::string> fullNames;
    std::vector<std::uint64_t> inputBytes;
    for (std::size_t i = 0; i < o.Films.size(); ++i) {
        ManyFilm f;
        f.Input = o.Films[i];
        f.Output = outputs[i];
        fullNames.push_back(TextOf(fs::absolute(PathOf(f.Input), error).lexically_normal()));
        inputBytes.push_back(services.FileSize ? services.FileSize(f.Input).value_or(0) : 0);
        r.Films.push_back(f);
    }
    for (std::size_t i = 0; i < r.Films.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (fullNames[i] == fullNames[j])
                Usage(Quoted(o.Films[i]) + " is given twice");

    // What an earlier run made, still there as it wrote it; kept where the run was this very
    // fit, or --resume finds it within its share now (below). Anything else at an output is
    // the user's, and stays unless --force says otherwise.
    std::vector<const Remembered*> remembered(r.Films.size());
    std::vector<bool> intact(r.Films.size()), sameFit(r.Films.size());
    for (std::size_t i = 0; i < r.Films.size(); ++i) {
        remembered[i] = state.Find(fullNames[i], inputBytes[i]);
        const auto bytes = services.FileSize ? services.FileSize(r.Films[i].Output) : std::nullopt;
        const Remembered* m = remembered[i];
        intact[i] = !o.Each.Force && m && m->Made && m->Output == r.Films[i].Output && bytes && *bytes == m->Bytes;
        sameFit[i] = intact[i] && m->Target == o.Size.Value && m->Shared == o.Shared;
        if (!fs::exists(PathOf(r.Films[i].Output), error) || o.Each.Force)
            continue;
        if (!intact[i])
            NoAnswer(Quoted(r.Films[i].Output) + " is there already; give " + names.Force + " to replace it");
        if (!sameFit[i] && !o.Resume)
            NoAnswer(Quoted(r.Films[i].Output) + " was made by a fit of these films to another size; give " + o.ResumeName +
                     " to keep each film made that is within its share now, or " + names.Force + " to make them all again");
    }

    // Every film planned at the whole budget, then at a share by length: what all but its video
    // comes to, and the least and most it can be given.
    std::vector<FitPlan> plans;
    std::vector<FilmCost> costs(r.Films.size());
    const auto optionsFor = [&](std::size_t i, std::uint64_t size) {
        FitOptions each = o.Each;
        each.Input = r.Films[i].Input;
        each.Output = r.Films[i].Output;
        each.Size = {size, o.Size.Text};
        // An output of its own is replaced; another's was refused above.
        each.Force = true;
        return each;
    };
    const auto planned = [&](std::size_t i, std::uint64_t size) {
        try {
            FitOptions asked = optionsFor(i, size);
            asked.MayNotHold = true;
            return MakePlan(asked, services, cancel);
        } catch (const EStatus& e) {
            if (e.Status == Exit::Usage || e.Status == Exit::Interrupted)
                throw;
            throw EStatus(e.Status, Quoted(r.Films[i].Input) + ": " + e.what());
        }
    };
    double allSeconds = 0;
    for (std::size_t i = 0; i < r.Films.size(); ++i) {
        plans.push_back(planned(i, o.Size.Value));
        r.Films[i].Seconds = plans[i].Seconds();
        allSeconds += r.Films[i].Seconds;
    }
    if (o.Shared) {
        std::vector<std::string> short_;
        for (std::size_t i = 0; i < r.Films.size(); ++i) {
            const auto byLength =
                static_cast<std::uint64_t>(static_cast<double>(o.Size.Value) * r.Films[i].Seconds / std::max(allSeconds, 1e-9));
            const FitPlan whole = plans[i];
            FilmCost& c = costs[i];
            c.Seconds = r.Films[i].Seconds;
            plans[i] = planned(i, std::max<std::uint64_t>(byLength, 1));
            const double other = ExpectedOtherBytes(plans[i]);
            c.OtherBytes = other;
            c.LeastBytes = std::ceil((other + static_cast<double>(RateStep(*whole.With)) * c.Seconds / 8) / (1 - CloseEnough / 2));
            // A film copied as it is comes to its own size; encoded, to no more than the source's
            // own video rate gives: more would make it bigger, not better.
            if (whole.MostBps > 0)
                c.MostBytes = other + static_cast<double>(whole.MostBps) * c.Seconds / 8;
            if (whole.CopyBytes && *whole.CopyBytes <= o.Size.Value &&
                (c.MostBytes == 0 || static_cast<double>(*whole.CopyBytes) < c.MostBytes))
                c.MostBytes = static_cast<double>(*whole.CopyBytes);
            if (c.LeastBytes > static_cast<double>(byLength))
                short_.push_back(Quoted(r.Films[i].Input) + " needs " + IntToText(static_cast<std::int64_t>(c.LeastBytes)) +
                                 " bytes at the least, for its audio, subtitles and container, and its share by length is " +
                                 IntToText(static_cast<std::int64_t>(byLength)));
        }
        double least = 0;
        for (const FilmCost& c : costs)
            least += c.LeastBytes;
        if (least > static_cast<double>(o.Size.Value)) {
            std::string which;
            for (const std::string& s : short_)
                which += "; " + s;
            NoAnswer(names.Size + " " + o.Size.Text + ": " + IntToText(static_cast<std::int64_t>(o.Size.Value)) +
                     " bytes cannot give every film the least its encoder takes: they need " +
                     IntToText(static_cast<std::int64_t>(least)) + " bytes at the least" + which);
        }
    }

    // What each film still to make needs, measured once and remembered.
    std::mutex lock;
    std::vector<std::unique_ptr<OneAtATime>> each;
    for (std::size_t i = 0; i < r.Films.size(); ++i) {
        each.push_back(std::make_unique<OneAtATime>(lock, events.Of(i), [&, i](std::uint64_t bytes) {
            Remembered& m = state.At(fullNames[i]);
            m.Output = r.Films[i].Output;
            m.Bytes = bytes;
            m.Made = true;
            state.Save();
        }));
        Remembered& m = state.At(fullNames[i]);
        m.InputBytes = inputBytes[i];
        m.Target = o.Size.Value;
        m.Shared = o.Shared;
    }
    const auto remember = [&](std::size_t i) {
        Remembered& m = state.At(fullNames[i]);
        m.Output = r.Films[i].Output;
        m.NeedKey = NeedKey(plans[i]);
        m.NeedBps = r.Films[i].NeedBps;
    };
    if (o.Shared) {
        std::vector<std::size_t> toMeasure;
        for (std::size_t i = 0; i < r.Films.size(); ++i) {
            if (sameFit[i] && !o.Resume) {
                // Kept as it is: what it needs takes nothing from the films still to make.
                r.Films[i].NeedBps = remembered[i]->NeedBps;
            } else if (remembered[i] && remembered[i]->NeedKey == NeedKey(plans[i]) && remembered[i]->NeedBps > 0) {
                r.Films[i].NeedBps = remembered[i]->NeedBps;
            } else {
                toMeasure.push_back(i);
                continue;
            }
            costs[i].NeedBps = r.Films[i].NeedBps;
            remember(i);
        }
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int jobs = std::clamp(o.Jobs > 0 ? o.Jobs : JobsFor(cores, toMeasure.size()), 1,
                                    static_cast<int>(std::max<std::size_t>(toMeasure.size(), 1)));
        SideBySide(toMeasure.size(), jobs, [&](std::size_t k) {
            const std::size_t i = toMeasure[k];
            Scratch scratch{r.Films[i].Output, ProcessId()};
            if (const std::string why = scratch.Writable(); !why.empty())
                NoAnswer(names.Output + ": nothing can be written in '" + o.Folder + "': " + why);
            if (const auto holder = scratch.Claim())
                NoAnswer("another fit is writing '" + r.Films[i].Output + "'" +
                         (*holder > 0 ? " (process " + IntToText(*holder) + ")" : std::string()) + "; wait for it to end");
            scratch.RemoveLeftovers();
            FitPlan measured = plans[i];
            if (jobs > 1)
                measured.Cores = std::max(1u, cores / static_cast<unsigned>(jobs));
            const auto encoder = services.EncoderFor(measured, scratch, *each[i], cancel);
            const double need = encoder->NeedBps();
            const std::lock_guard<std::mutex> hold(lock);
            r.Films[i].NeedBps = need;
            costs[i].NeedBps = need;
            remember(i);
            state.Save();
            events.Measured(r, i);
        });
        state.Save();
    }

    // The audio's rate follows a film's budget, and with it what all but the video comes to:
    // each film is planned again at its share, and the shares found again, till they settle.
    if (o.Shared)
        for (int round = 0; round < 4; ++round) {
            const auto shares = ShareBudget(costs, o.Size.Value);
            if (!shares)
                break;
            bool moved = false;
            for (std::size_t i = 0; i < r.Films.size(); ++i) {
                const FitPlan at = planned(i, std::max<std::uint64_t>((*shares)[i].Bytes, 1));
                FilmCost& c = costs[i];
                const double other = ExpectedOtherBytes(at);
                moved = moved || std::abs(other - c.OtherBytes) > 1;
                if (c.MostBytes > 0 && (!at.CopyBytes || static_cast<double>(*at.CopyBytes) != c.MostBytes))
                    c.MostBytes += other - c.OtherBytes;
                c.LeastBytes += (other - c.OtherBytes) / (1 - CloseEnough / 2);
                c.OtherBytes = other;
            }
            if (!moved)
                break;
        }
    std::vector<bool> made = sameFit;
    if (o.Resume) {
        const auto shares = o.Shared ? ShareBudget(costs, o.Size.Value) : std::nullopt;
        for (std::size_t i = 0; i < r.Films.size(); ++i)
            if (intact[i] && !sameFit[i])
                made[i] = o.Shared ? shares && remembered[i]->Bytes <= (*shares)[i].Bytes : remembered[i]->Bytes <= o.Size.Value;
    }
    // Every film kept, and their total not within the budget's window (a larger budget): the
    // largest is made again, to land it.
    if (o.Shared && std::all_of(made.begin(), made.end(), [](bool kept) { return kept; })) {
        std::uint64_t kept = 0;
        std::size_t largest = 0;
        for (std::size_t i = 0; i < r.Films.size(); ++i) {
            kept += remembered[i]->Bytes;
            if (remembered[i]->Bytes > remembered[largest]->Bytes)
                largest = i;
        }
        if (!r.Goal.Holds(kept))
            made[largest] = false;
    }
    for (std::size_t i = 0; i < r.Films.size(); ++i)
        if (!made[i])
            state.At(fullNames[i]).Made = false;
    for (std::size_t i = 0; i < r.Films.size(); ++i)
        if (made[i]) {
            r.Films[i].Now = ManyFilm::State::Kept;
            r.Films[i].Bytes = remembered[i]->Bytes;
            r.Films[i].Share = remembered[i]->Bytes;
            r.Films[i].ShareWhy = "made by the run before, and kept";
        }

    // Each film's share of what is left when it starts: what the films made came to, and the
    // shares of those encoding, are taken from the budget, and the rest shared by need among it
    // and those to come.
    const auto share = [&](std::size_t n) {
        std::uint64_t left = o.Size.Value;
        std::vector<FilmCost> waiting;
        std::vector<std::size_t> which;
        std::uint64_t lowOfOthers = 0;
        for (std::size_t i = 0; i < r.Films.size(); ++i) {
            const ManyFilm& f = r.Films[i];
            if (f.Now == ManyFilm::State::Made || f.Now == ManyFilm::State::Kept) {
                left -= std::min(left, f.Bytes);
                lowOfOthers += f.Bytes;
            } else if (f.Now == ManyFilm::State::Running) {
                left -= std::min(left, f.Share);
                lowOfOthers += Window(f.Share).Low;
            } else if (f.Now == ManyFilm::State::Waiting) {
                waiting.push_back(costs[i]);
                which.push_back(i);
            }
        }
        const auto shares = ShareBudget(waiting, left);
        ManyFilm& f = r.Films[n];
        const std::size_t at = static_cast<std::size_t>(std::find(which.begin(), which.end(), n) - which.begin());
        f.Share = shares ? (*shares)[at].Bytes : left;
        const ShareBound bound = shares ? (*shares)[at].Bound : ShareBound::Least;
        f.ShareWhy = bound == ShareBound::Most    ? "no more than it can use"
                     : bound == ShareBound::Least ? "the least it can be given"
                     : which.size() == 1          ? "what the films before it left"
                                                  : "by what it needs beside the " + IntToText(static_cast<std::int64_t>(which.size() - 1)) +
                                                      " film(s) still to come";
        // The last lands the total in the budget's window, wherever the others landed in theirs.
        std::uint64_t least = 0;
        if (which.size() == 1 && r.Goal.Low > lowOfOthers)
            least = std::min<std::uint64_t>(r.Goal.Low - lowOfOthers, Window(f.Share).Low);
        return least;
    };
    if (o.Shared) {
        // As they stand before any is encoded.
        std::vector<FilmCost> waiting;
        std::vector<std::size_t> which;
        std::uint64_t left = o.Size.Value;
        for (std::size_t i = 0; i < r.Films.size(); ++i) {
            if (r.Films[i].Now == ManyFilm::State::Kept)
                left -= std::min(left, r.Films[i].Bytes);
            else {
                waiting.push_back(costs[i]);
                which.push_back(i);
            }
        }
        if (const auto shares = ShareBudget(waiting, left))
            for (std::size_t k = 0; k < which.size(); ++k) {
                r.Films[which[k]].Share = (*shares)[k].Bytes;
                r.Films[which[k]].ShareWhy = (*shares)[k].Bound == ShareBound::Most    ? "no more than it can use"
                                             : (*shares)[k].Bound == ShareBound::Least ? "the least it can be given"
                                                                                       : "by what it needs";
            }
        else
            NoAnswer(names.Size + " " + o.Size.Text + ": what is left of the budget beside the films made cannot give the others "
                     "the least their encoder takes; give " + names.Force + " to make them all again");
    } else {
        for (ManyFilm& f : r.Films)
            if (f.Now == ManyFilm::State::Waiting) {
                f.Share = o.Size.Value;
                f.ShareWhy = "the size each film is given";
            }
    }
    state.Save();
    {
        const std::lock_guard<std::mutex> hold(lock);
        events.Shared(r);
    }

    std::size_t toMake = 0;
    for (const ManyFilm& f : r.Films)
        toMake += f.Now == ManyFilm::State::Waiting;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    r.Jobs = std::clamp(o.Jobs > 0 ? o.Jobs : JobsFor(cores, toMake), 1, static_cast<int>(std::max<std::size_t>(toMake, 1)));
    // The film with the largest share goes last, where what the others leave is the least part of it.
    std::size_t last = 0;
    for (std::size_t i = 0; i < r.Films.size(); ++i)
        if (r.Films[i].Now == ManyFilm::State::Waiting &&
            (r.Films[last].Now != ManyFilm::State::Waiting || r.Films[i].Share > r.Films[last].Share))
            last = i;
    bool stop = false;
    std::vector<int> retried(r.Films.size());
    std::condition_variable ended;
    const auto count = [&](ManyFilm::State state) {
        return std::count_if(r.Films.begin(), r.Films.end(), [state](const ManyFilm& f) { return f.Now == state; });
    };
    const auto work = [&] {
        std::unique_lock<std::mutex> hold(lock);
        while (!stop) {
            // The last of a shared budget waits for the others: it takes what they left over,
            // and lands the total in the budget's window wherever they landed.
            if (o.Shared && count(ManyFilm::State::Waiting) == 1 && count(ManyFilm::State::Running) > 0) {
                ended.wait(hold);
                continue;
            }
            const bool lastLeft = count(ManyFilm::State::Waiting) == 1;
            const auto next = std::find_if(r.Films.begin(), r.Films.end(), [&](const ManyFilm& f) {
                return f.Now == ManyFilm::State::Waiting && (lastLeft || &f != &r.Films[last]);
            });
            if (next == r.Films.end())
                return;
            if (Interrupted() || (cancel && cancel->Cancelled()))
                return;
            const std::size_t n = static_cast<std::size_t>(next - r.Films.begin());
            std::uint64_t least = 0;
            if (o.Shared)
                least = share(n);
            next->Now = ManyFilm::State::Running;
            FitOptions fitting = optionsFor(n, next->Share);
            fitting.Least = least;
            // Its share of the cores among the films that will be at work beside it: the last,
            // alone, has them all.
            const auto beside = std::min<std::ptrdiff_t>(r.Jobs, count(ManyFilm::State::Running) + count(ManyFilm::State::Waiting));
            if (beside > 1)
                fitting.Cores = std::max(1u, cores / static_cast<unsigned>(beside));
            events.Starting(r, n);
            hold.unlock();
            std::optional<FitRecord> record;
            std::string failure;
            Exit status = Exit::Answer;
            try {
                record = fit::RunFit(fitting, services, *each[n], cancel);
            } catch (const EStatus& e) {
                failure = e.what();
                status = e.Status;
            } catch (const fs::filesystem_error& e) {
                failure = std::string("a file could not be read or written: ") + e.what();
                status = Exit::NoAnswer;
            }
            hold.lock();
            ManyFilm& f = r.Films[n];
            // The encoder makes this film no smaller than its share: the least it takes is what
            // it made, and the film is fitted again with that much taken from the others.
            if (!record && o.Shared && each[n]->Smallest && retried[n] < 2 && status == Exit::NoAnswer) {
                ++retried[n];
                FilmCost& c = costs[n];
                // Room for the encoder's scatter of a few tenths of a per cent about it.
                c.LeastBytes = std::max(c.LeastBytes, std::ceil(static_cast<double>(*each[n]->Smallest) * (1 + 2 * CloseEnough)));
                each[n]->Smallest.reset();
                f.Now = ManyFilm::State::Waiting;
                f.ShareWhy.clear();
                events.Retrying(r, n, failure);
                continue;
            }
            if (record) {
                f.Now = ManyFilm::State::Made;
                f.Bytes = record->Bytes;
                f.Record = std::move(record);
            } else {
                f.Now = ManyFilm::State::Failed;
                f.Failure = failure;
                f.Status = status;
                // What is made stays; nothing more is begun, so that the next run has the
                // budget for this film still.
                stop = true;
            }
            events.Done(r, n);
            ended.notify_all();
        }
    };
    if (r.Jobs == 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        for (int j = 0; j < r.Jobs; ++j)
            workers.emplace_back(work);
        for (std::thread& t : workers)
            t.join();
    }
    const bool stopped = Interrupted() || (cancel && cancel->Cancelled());
    for (ManyFilm& f : r.Films)
        if (f.Now == ManyFilm::State::Waiting) {
            f.Now = ManyFilm::State::Failed;
            f.Status = stopped ? Exit::Interrupted : Exit::NoAnswer;
            f.Failure = stopped ? "not begun: the fit was stopped" : "not begun, after the film before it failed";
        }
    return r;
}

} // namespace lumeto::fit
