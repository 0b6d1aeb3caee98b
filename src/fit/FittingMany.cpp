// SPDX-License-Identifier: MIT
#include "fit/FittingMany.h"

#include "fit/Planning.h"
#include "fit/Rates.h"
#include "fit/Scratch.h"
#include "fit/Shares.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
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
#include <stdexcept>
#include <thread>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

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
        std::error_code error;
        if (!fs::is_regular_file(file_, error))
            return;
        std::string text;
        try {
            std::ifstream in(file_, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            return;
        }
        try {
            const Json doc = Json::parse(text);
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
        if (o.Kept || o.Encodes.empty() ||
            (o.End != Ending::LeastAbove && o.End != Ending::NoSmaller && o.End != Ending::AllAbove && o.End != Ending::NoRate))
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
        if (f.Delivered())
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
    // Two at the least: four films on two cores came 5 % sooner two at a time than one after
    // another (what one film leaves a core idle for: its reading, its audio, the ends of its
    // passes); past eight cores, a job for each four (bench/fit-many, docs/accuracy-fit-many.md).
    const int jobs = std::max(2, static_cast<int>(cores / 4));
    return std::clamp(jobs, 1, std::max(1, static_cast<int>(films)));
}

namespace {

// One run of several films, step by step: the outputs, the films planned, their needs, the
// films an earlier run made, the shares, and the encodes.
class ManyFit {
public:
    ManyFit(const ManyOptions& o, const Services& services, ManyEvents& events, const CancelToken* cancel)
        : o_(o), names_(o.Each.Names), services_(Remembering(services)), events_(events), cancel_(cancel), state_(o.Folder)
    {
    }

    ManyRecord Run()
    {
        Begin();
        CheckOutputs();
        PlanFilms();
        MakeFolder();
        Listen();
        if (o_.Shared) {
            MeasureNeeds();
            Settle();
            ScoreShares();
        }
        KeepMade();
        ShareBeforeAny();
        Encode();
        return std::move(r_);
    }

private:
    std::size_t Films() const { return r_.Films.size(); }
    std::ptrdiff_t Count(ManyFilm::State state) const
    {
        return std::count_if(r_.Films.begin(), r_.Films.end(), [state](const ManyFilm& f) { return f.Now == state; });
    }
    bool Stopped() const { return Interrupted() || (cancel_ && cancel_->Cancelled()); }
    // The films worked on at once among `count`: as many as asked, else as the cores serve best.
    int JobsAt(unsigned cores, std::size_t count) const
    {
        return std::clamp(o_.Jobs > 0 ? o_.Jobs : JobsFor(cores, count), 1, static_cast<int>(std::max<std::size_t>(count, 1)));
    }

    // Each film's output, full name and size; the folder is made only once the films are read.
    void Begin()
    {
        if (o_.Films.empty())
            Usage("no film to fit");
        std::error_code error;
        if (!fs::is_directory(PathOf(o_.Folder), error) && fs::exists(PathOf(o_.Folder), error))
            Usage(names_.Output + " '" + o_.Folder + "': several films are written into a folder, and this is a file");
        r_.Shared = o_.Shared;
        r_.Goal = Window(o_.Size.Value);
        const std::vector<std::string> outputs = OutputNames(o_.Films, o_.Folder, o_.Ending);
        for (std::size_t i = 0; i < o_.Films.size(); ++i) {
            ManyFilm f;
            f.Input = o_.Films[i];
            f.Output = outputs[i];
            fullNames_.push_back(TextOf(fs::absolute(PathOf(f.Input), error).lexically_normal()));
            inputBytes_.push_back(services_.FileSize ? services_.FileSize(f.Input).value_or(0) : 0);
            r_.Films.push_back(f);
        }
        for (std::size_t i = 0; i < Films(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (fullNames_[i] == fullNames_[j])
                    Usage(Quoted(o_.Films[i]) + " is given twice");
    }

    // Where it is not there yet: a fit that fails on its films or options leaves no folder behind.
    void MakeFolder() const
    {
        std::error_code error;
        if (fs::is_directory(PathOf(o_.Folder), error))
            return;
        fs::create_directories(PathOf(o_.Folder), error);
        if (error)
            NoAnswer(names_.Output + " '" + o_.Folder + "': the folder cannot be made: " + error.message());
    }

    // Each film as the last run left it, and whether its output is still as it was made.
    void FindMade()
    {
        remembered_.assign(Films(), nullptr);
        intact_.assign(Films(), false);
        sameFit_.assign(Films(), false);
        for (std::size_t i = 0; i < Films(); ++i) {
            remembered_[i] = state_.Find(fullNames_[i], inputBytes_[i]);
            const auto bytes = services_.FileSize ? services_.FileSize(r_.Films[i].Output) : std::nullopt;
            const Remembered* m = remembered_[i];
            intact_[i] = !o_.Each.Force && m && m->Made && m->Output == r_.Films[i].Output && bytes && *bytes == m->Bytes;
            sameFit_[i] = intact_[i] && m->Target == o_.Size.Value && m->Shared == o_.Shared;
        }
    }

    // What an earlier run made, still there as it wrote it; kept where the run was this very
    // fit, or --resume finds it within its share now (KeepMade). Anything else at an output is
    // the user's, and stays unless --force says otherwise.
    void CheckOutputs()
    {
        FindMade();
        std::error_code error;
        for (std::size_t i = 0; i < Films(); ++i) {
            if (!fs::exists(PathOf(r_.Films[i].Output), error) || o_.Each.Force)
                continue;
            if (!intact_[i])
                NoAnswer(Quoted(r_.Films[i].Output) + " is there already; give " + names_.Force + " to replace it");
            if (!sameFit_[i] && !o_.Resume)
                NoAnswer(Quoted(r_.Films[i].Output) + " was made by a fit of these films to another size; give " + o_.ResumeName +
                         " to keep each film made that is within its share now, or " + names_.Force + " to make them all again");
        }
    }

public:
    // What CheckOutputs would refuse, were it not told to replace it.
    std::vector<std::string> InTheWay()
    {
        Begin();
        FindMade();
        std::vector<std::string> outputs;
        std::error_code error;
        for (std::size_t i = 0; i < Films(); ++i)
            if (!intact_[i] && fs::exists(PathOf(r_.Films[i].Output), error))
                outputs.push_back(r_.Films[i].Output);
        return outputs;
    }

private:

    FitOptions OptionsFor(std::size_t i, std::uint64_t size) const
    {
        FitOptions each = o_.Each;
        each.Input = r_.Films[i].Input;
        each.Output = r_.Films[i].Output;
        each.Size = {size, o_.Size.Text};
        // An output of its own is replaced; another's was refused before.
        each.Force = true;
        return each;
    }

    // Film `i` planned at `size`, to learn what it needs of it.
    FitPlan Planned(std::size_t i, std::uint64_t size) const
    {
        try {
            FitOptions asked = OptionsFor(i, std::max<std::uint64_t>(size, 1));
            asked.MayNotHold = true;
            return MakePlan(asked, services_, cancel_);
        } catch (const EStatus& e) {
            if (e.Status == Exit::Usage || e.Status == Exit::Interrupted)
                throw;
            throw EStatus(e.Status, Quoted(r_.Films[i].Input) + ": " + e.what());
        }
    }

    // Every film planned at the whole budget, then at a share by length: what all but its video
    // comes to, and the least and most it can be given.
    void PlanFilms()
    {
        // Read side by side, each film's reading its own; what fails is said of the first film
        // that failed in their order, whichever failed first.
        std::vector<std::optional<FitPlan>> planned(Films());
        std::vector<std::exception_ptr> failed(Films());
        SideBySide(Films(), static_cast<int>(std::min<std::size_t>(Films(), std::max(1u, UsableCores()))), [&](std::size_t i) {
            try {
                planned[i] = Planned(i, o_.Size.Value);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        });
        for (const std::exception_ptr& failure : failed)
            if (failure)
                std::rethrow_exception(failure);
        double allSeconds = 0;
        for (std::size_t i = 0; i < Films(); ++i) {
            plans_.push_back(std::move(*planned[i]));
            r_.Films[i].Seconds = plans_[i].Seconds();
            allSeconds += r_.Films[i].Seconds;
        }
        costs_.resize(Films());
        if (!o_.Shared)
            return;
        std::string which;
        double least = 0;
        for (std::size_t i = 0; i < Films(); ++i) {
            const auto byLength =
                static_cast<std::uint64_t>(static_cast<double>(o_.Size.Value) * r_.Films[i].Seconds / std::max(allSeconds, 1e-9));
            const FitPlan whole = plans_[i];
            FilmCost& c = costs_[i];
            c.Seconds = r_.Films[i].Seconds;
            plans_[i] = Planned(i, byLength);
            const double other = ExpectedOtherBytes(plans_[i]);
            c.OtherBytes = other;
            c.LeastBytes = std::ceil((other + static_cast<double>(RateStep(*whole.With)) * c.Seconds / 8) / (1 - CloseEnough / 2));
            // A film copied as it is comes to its own size; encoded, to no more than the source's
            // own video rate gives: more would make it bigger, not better.
            if (whole.MostBps > 0)
                c.MostBytes = other + static_cast<double>(whole.MostBps) * c.Seconds / 8;
            if (whole.CopyBytes && *whole.CopyBytes <= o_.Size.Value &&
                (c.MostBytes == 0 || static_cast<double>(*whole.CopyBytes) < c.MostBytes))
                c.MostBytes = static_cast<double>(*whole.CopyBytes);
            if (c.LeastBytes > static_cast<double>(byLength))
                which += "; " + Quoted(r_.Films[i].Input) + " needs " + IntToText(static_cast<std::int64_t>(c.LeastBytes)) +
                         " bytes at the least, for its audio, subtitles and container, and its share by length is " +
                         IntToText(static_cast<std::int64_t>(byLength));
            least += c.LeastBytes;
        }
        if (least > static_cast<double>(o_.Size.Value))
            NoAnswer(names_.Size + " " + o_.Size.Text + ": " + IntToText(static_cast<std::int64_t>(o_.Size.Value)) +
                     " bytes cannot give every film the least its encoder takes: they need " +
                     IntToText(static_cast<std::int64_t>(least)) + " bytes at the least" + which);
    }

    // Each film's events, one at a time; a film about to take its name is written down first.
    void Listen()
    {
        for (std::size_t i = 0; i < Films(); ++i) {
            each_.push_back(std::make_unique<OneAtATime>(lock_, events_.Of(i), [this, i](std::uint64_t bytes) {
                Remembered& m = state_.At(fullNames_[i]);
                m.Output = r_.Films[i].Output;
                m.Bytes = bytes;
                m.Made = true;
                state_.Save();
            }));
            Remembered& m = state_.At(fullNames_[i]);
            m.InputBytes = inputBytes_[i];
            // A film made for another size stays written down as such until it is kept.
            if (intact_[i] && !sameFit_[i])
                continue;
            m.Made = m.Made && intact_[i];
            m.Target = o_.Size.Value;
            m.Shared = o_.Shared;
        }
    }

    void RememberNeed(std::size_t i)
    {
        Remembered& m = state_.At(fullNames_[i]);
        m.Output = r_.Films[i].Output;
        m.NeedKey = NeedKey(plans_[i]);
        m.NeedBps = r_.Films[i].NeedBps;
    }

    // What each film still to make needs, measured once, side by side, and remembered.
    void MeasureNeeds()
    {
        std::vector<std::size_t> toMeasure;
        for (std::size_t i = 0; i < Films(); ++i) {
            const Remembered* m = remembered_[i];
            if (sameFit_[i] && !o_.Resume) {
                // Kept as it is: what it needs takes nothing from the films still to make.
                r_.Films[i].NeedBps = m->NeedBps;
            } else if (m && m->NeedKey == NeedKey(plans_[i]) && m->NeedBps > 0) {
                r_.Films[i].NeedBps = m->NeedBps;
            } else {
                toMeasure.push_back(i);
                continue;
            }
            costs_[i].NeedBps = r_.Films[i].NeedBps;
            RememberNeed(i);
        }
        const unsigned cores = UsableCores();
        const int jobs = JobsAt(cores, toMeasure.size());
        SideBySide(toMeasure.size(), jobs, [&](std::size_t k) {
            const std::size_t i = toMeasure[k];
            Scratch scratch{r_.Films[i].Output, ProcessId()};
            if (const std::string why = scratch.Writable(); !why.empty())
                NoAnswer(names_.Output + ": nothing can be written in '" + o_.Folder + "': " + why);
            if (const auto holder = scratch.Claim())
                NoAnswer("another fit is writing '" + r_.Films[i].Output + "'" +
                         (*holder > 0 ? " (process " + IntToText(*holder) + ")" : std::string()) + "; wait for it to end");
            scratch.RemoveLeftovers();
            FitPlan measured = plans_[i];
            if (jobs > 1)
                measured.Cores = std::max(1u, cores / static_cast<unsigned>(jobs));
            const auto encoder = services_.EncoderFor(measured, scratch, *each_[i], cancel_);
            const double need = encoder->NeedBps();
            const std::lock_guard<std::mutex> hold(lock_);
            r_.Films[i].NeedBps = need;
            costs_[i].NeedBps = need;
            RememberNeed(i);
            state_.Save();
            events_.Measured(r_, i);
        });
        state_.Save();
    }

    // What a byte buys each film's score about its share by need: its samples made at that
    // share's video rate over and times the root of two, each scored against the film, side by
    // side. The shares then follow it, each held between those two rates, where it was
    // measured, and the film furthest from a perfect score given no less than by need (a byte
    // may lift it less than another, but the budget is to make the worst as good as it can);
    // where no film's score rises with its bytes, or one cannot be scored, they stay by need.
    void ScoreShares()
    {
        std::vector<std::size_t> toScore;
        for (std::size_t i = 0; i < Films(); ++i)
            if (!(sameFit_[i] && !o_.Resume))
                toScore.push_back(i);
        const auto shares = ShareBudget(costs_, o_.Size.Value, ShareBy::Need);
        if (toScore.size() < 2 || !shares)
            return;
        const unsigned cores = UsableCores();
        const int jobs = JobsAt(cores, toScore.size());
        std::vector<std::optional<double>> slopes(Films());
        std::vector<double> shortfalls(Films());
        std::vector<bool> measured(Films(), false);
        SideBySide(toScore.size(), jobs, [&](std::size_t k) {
            const std::size_t i = toScore[k];
            const FilmCost& c = costs_[i];
            const double video = static_cast<double>((*shares)[i].Bytes) - c.OtherBytes;
            // At the least it can be given by need, it is at its encoder's least: what a byte
            // buys it there says nothing, and it is not lifted past the others.
            if ((*shares)[i].Bound == ShareBound::Least || video <= 0 || c.Seconds <= 0) {
                const std::lock_guard<std::mutex> hold(lock_);
                slopes[i] = 0.0;
                return;
            }
            const double bps = video * 8 / c.Seconds;
            Scratch scratch{r_.Films[i].Output, ProcessId()};
            FitPlan scored = plans_[i];
            if (jobs > 1)
                scored.Cores = std::max(1u, cores / static_cast<unsigned>(jobs));
            const auto encoder = services_.EncoderFor(scored, scratch, *each_[i], cancel_);
            const int width = scored.Out.Height > 0 ? scored.Out.Width : scored.Facts.Width;
            const int height = scored.Out.Height > 0 ? scored.Out.Height : scored.Facts.Height;
            const auto at = [&](double rate) {
                Candidate c{width, height};
                c.Bps = std::max<std::int64_t>(RateStep(*scored.With), std::llround(rate));
                return c;
            };
            std::vector<Candidate> two{at(bps / std::sqrt(2.0)), at(bps * std::sqrt(2.0))};
            try {
                encoder->Score(two, two.front().Bps);
            } catch (const EStatus& e) {
                if (e.Status == Exit::Interrupted || e.Status == Exit::Usage)
                    throw;
                return;
            }
            const Candidate &less = two.front(), &more = two.back();
            const double spentLess = less.SampleBps > 0 ? less.SampleBps : static_cast<double>(less.Bps);
            const double spentMore = more.SampleBps > 0 ? more.SampleBps : static_cast<double>(more.Bps);
            const std::lock_guard<std::mutex> hold(lock_);
            measured[i] = true;
            shortfalls[i] = 1 - (less.Ssim + more.Ssim) / 2;
            // Samples that came to the same bytes at both rates are at the encoder's least: a
            // byte more lifts them nothing.
            slopes[i] = spentMore <= spentLess * 1.01 ? 0.0 : std::max(0.0, (more.Ssim - less.Ssim) / std::log2(spentMore / spentLess));
        });
        if (std::any_of(toScore.begin(), toScore.end(), [&](std::size_t i) { return !slopes[i]; }) ||
            std::none_of(toScore.begin(), toScore.end(), [&](std::size_t i) { return *slopes[i] > 0; }))
            return;
        worst_ = *std::max_element(toScore.begin(), toScore.end(), [&](std::size_t a, std::size_t b) { return shortfalls[a] < shortfalls[b]; });
        for (const std::size_t i : toScore) {
            FilmCost& c = costs_[i];
            const double video = static_cast<double>((*shares)[i].Bytes) - c.OtherBytes;
            c.ScoreSlope = *slopes[i];
            c.ScoreShortfall = shortfalls[i];
            c.NearLow = c.OtherBytes + (i == worst_ ? video : video / std::sqrt(2.0));
            c.NearHigh = c.OtherBytes + video * std::sqrt(2.0);
            if (measured[i])
                r_.Films[i].ScoreSlope = slopes[i];
        }
        by_ = ShareBy::Score;
        r_.Scored = true;
        Settle();
    }

    // The audio's rate follows a film's budget, and with it what all but the video comes to:
    // each film is planned again at its share, and the shares found again, till they settle.
    void Settle()
    {
        for (int round = 0; round < 4; ++round) {
            const auto shares = ShareBudget(costs_, o_.Size.Value, by_);
            if (!shares)
                return;
            bool moved = false;
            for (std::size_t i = 0; i < Films(); ++i) {
                const FitPlan at = Planned(i, (*shares)[i].Bytes);
                FilmCost& c = costs_[i];
                const double other = ExpectedOtherBytes(at);
                moved = moved || std::abs(other - c.OtherBytes) > 1;
                if (c.MostBytes > 0 && (!at.CopyBytes || static_cast<double>(*at.CopyBytes) != c.MostBytes))
                    c.MostBytes += other - c.OtherBytes;
                c.LeastBytes += (other - c.OtherBytes) / (1 - CloseEnough / 2);
                c.OtherBytes = other;
            }
            if (!moved)
                return;
        }
    }

    // The films an earlier run made that are kept.
    void KeepMade()
    {
        std::vector<bool> made = sameFit_;
        if (o_.Resume) {
            const auto shares = o_.Shared ? ShareBudget(costs_, o_.Size.Value, by_) : std::nullopt;
            for (std::size_t i = 0; i < Films(); ++i)
                if (intact_[i] && !sameFit_[i])
                    made[i] = o_.Shared ? shares && remembered_[i]->Bytes <= (*shares)[i].Bytes : remembered_[i]->Bytes <= o_.Size.Value;
        }
        // Every film kept, and their total not within the budget's window (a larger budget): the
        // largest is made again, to land it.
        if (o_.Shared && std::all_of(made.begin(), made.end(), [](bool kept) { return kept; })) {
            std::uint64_t kept = 0;
            std::size_t largest = 0;
            for (std::size_t i = 0; i < Films(); ++i) {
                kept += remembered_[i]->Bytes;
                if (remembered_[i]->Bytes > remembered_[largest]->Bytes)
                    largest = i;
            }
            if (!r_.Goal.Holds(kept))
                made[largest] = false;
        }
        for (std::size_t i = 0; i < Films(); ++i) {
            Remembered& m = state_.At(fullNames_[i]);
            m.Made = made[i];
            m.Target = o_.Size.Value;
            m.Shared = o_.Shared;
            if (!made[i])
                continue;
            r_.Films[i].Now = ManyFilm::State::Kept;
            r_.Films[i].Bytes = remembered_[i]->Bytes;
            r_.Films[i].Share = remembered_[i]->Bytes;
            r_.Films[i].ShareWhy = "made by the run before, and kept";
        }
    }

    std::string Why(std::size_t n, ShareBound bound, std::size_t toCome, bool atStart) const
    {
        if (bound == ShareBound::Most)
            return "no more than it can use";
        if (bound == ShareBound::Least)
            return "the least it can be given";
        const std::string by = by_ == ShareBy::Score ? "by what a byte buys its score" : "by what it needs";
        if (bound == ShareBound::ScoredLow && n == worst_)
            return "by what it needs: the furthest of them from a perfect score, it gives nothing to the others";
        if (bound == ShareBound::ScoredLow || bound == ShareBound::ScoredHigh)
            return by + ", held where its score was measured";
        if (atStart)
            return by;
        return toCome == 0 ? "what the films before it left"
                           : by + " beside the " + IntToText(static_cast<std::int64_t>(toCome)) + " film(s) still to come";
    }

    // Every film's share as it stands before any is encoded.
    void ShareBeforeAny()
    {
        if (!o_.Shared) {
            for (ManyFilm& f : r_.Films)
                if (f.Now == ManyFilm::State::Waiting) {
                    f.Share = o_.Size.Value;
                    f.ShareWhy = "the size each film is given";
                }
        } else {
            std::vector<FilmCost> waiting;
            std::vector<std::size_t> which;
            std::uint64_t left = o_.Size.Value;
            for (std::size_t i = 0; i < Films(); ++i) {
                if (r_.Films[i].Now == ManyFilm::State::Kept) {
                    left -= std::min(left, r_.Films[i].Bytes);
                } else {
                    waiting.push_back(costs_[i]);
                    which.push_back(i);
                }
            }
            const auto shares = ShareBudget(waiting, left, by_);
            if (!shares)
                NoAnswer(names_.Size + " " + o_.Size.Text + ": what is left of the budget beside the films made cannot give the "
                         "others the least their encoder takes; give " + names_.Force + " to make them all again");
            for (std::size_t k = 0; k < which.size(); ++k) {
                r_.Films[which[k]].Share = (*shares)[k].Bytes;
                r_.Films[which[k]].ShareWhy = Why(which[k], (*shares)[k].Bound, 0, true);
            }
        }
        state_.Save();
        const std::lock_guard<std::mutex> hold(lock_);
        events_.Shared(r_);
    }

    // Film `n`'s share of what is left as it starts: what the films made came to, and the
    // shares of those encoding, are taken from the budget, and the rest shared by need among it
    // and those to come (the film landing the total among them, though begun). The least it may
    // come to, where it is that film, as the others stand; 0 where it has its own window.
    std::uint64_t ShareAt(std::size_t n)
    {
        std::uint64_t left = o_.Size.Value, lowOfOthers = 0;
        std::vector<FilmCost> waiting;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < Films(); ++i) {
            const ManyFilm& f = r_.Films[i];
            if (f.Delivered()) {
                left -= std::min(left, f.Bytes);
                lowOfOthers += f.Bytes;
            } else if (f.Now == ManyFilm::State::Running && live_ != i) {
                left -= std::min(left, f.Share);
                lowOfOthers += Window(f.Share).Low;
            } else if (f.Now == ManyFilm::State::Waiting || live_ == i) {
                // The film landing the total, begun already, gives what one fitted again takes.
                waiting.push_back(costs_[i]);
                which.push_back(i);
            }
        }
        const auto shares = ShareBudget(waiting, left, by_);
        ManyFilm& f = r_.Films[n];
        const auto at = static_cast<std::size_t>(std::find(which.begin(), which.end(), n) - which.begin());
        f.Share = shares ? (*shares)[at].Bytes : left;
        f.ShareWhy = Why(n, shares ? (*shares)[at].Bound : ShareBound::Least, which.size() - 1, false);
        if (which.size() == 1 && live_ == n && r_.Goal.Low > lowOfOthers)
            return std::min<std::uint64_t>(r_.Goal.Low - lowOfOthers, Window(f.Share).Low);
        return 0;
    }

    // A film given at least half of what its video needs at the picture and frames it was
    // measured at is written at them. The rule that chooses them by the bits a pixel gets knows
    // nothing of the film, and would shrink a still interview given little beside a hard film
    // to a stamp; its need says that at its own size it looks as the others do.
    void KeepMeasuredPicture(std::size_t n, FitOptions& fitting) const
    {
        const FilmCost& c = costs_[n];
        const FitPlan& measured = plans_[n];
        if (!o_.Shared || c.NeedBps <= 0 || c.Seconds <= 0)
            return;
        const double videoBps = (static_cast<double>(r_.Films[n].Share) - c.OtherBytes) * 8 / c.Seconds;
        if (videoBps < c.NeedBps / 2)
            return;
        if (fitting.Scale.How == ScaleChoice::Kind::Auto) {
            fitting.PictureWhy = "as its need was measured: its share gives its video " + Fixed(videoBps / 1000, 0) +
                                 " kbit/s, at least half of the " + Fixed(c.NeedBps / 1000, 0) + " it takes there at one quality";
            if (measured.Out.Height > 0)
                fitting.Scale = {ScaleChoice::Kind::Given, measured.Out.Width, measured.Out.Height,
                                 IntToText(measured.Out.Width) + "x" + IntToText(measured.Out.Height)};
            else
                fitting.Scale = {ScaleChoice::Kind::Source, 0, 0, "auto"};
        }
        if (fitting.Fps.How == FpsChoice::Kind::Auto) {
            fitting.FpsWhy = "as its need was measured";
            if (measured.Out.Fps.empty())
                fitting.Fps = {FpsChoice::Kind::Source, 0, "auto"};
            else
                // The fraction the fps filter was given, as the need was measured with it.
                fitting.Fps = {FpsChoice::Kind::Given, measured.Out.FrameRate, measured.Out.Fps};
        }
    }

    // The encodes: `jobs` films at once, each with its share as it starts; the last of a shared
    // budget begins beside the others and lands the total once they have ended.
    void Encode()
    {
        const auto toMake = static_cast<std::size_t>(Count(ManyFilm::State::Waiting));
        cores_ = UsableCores();
        r_.Jobs = JobsAt(cores_, toMake);
        // The film with the largest share goes last, where what the others leave is the least
        // part of it.
        for (std::size_t i = 0; i < Films(); ++i)
            if (r_.Films[i].Now == ManyFilm::State::Waiting &&
                (r_.Films[last_].Now != ManyFilm::State::Waiting || r_.Films[i].Share > r_.Films[last_].Share))
                last_ = i;
        retried_.assign(Films(), 0);
        if (r_.Jobs == 1) {
            Work();
        } else {
            std::vector<std::thread> workers;
            for (int j = 0; j < r_.Jobs; ++j)
                workers.emplace_back([this] { Work(); });
            for (std::thread& t : workers)
                t.join();
        }
        const bool stopped = Stopped();
        for (ManyFilm& f : r_.Films)
            if (f.Now == ManyFilm::State::Waiting) {
                f.Now = ManyFilm::State::Failed;
                f.Status = stopped ? Exit::Interrupted : Exit::NoAnswer;
                f.Failure = stopped ? "not begun: the fit was stopped" : "not begun, after the film before it failed";
            }
    }

    // One job: the next film waiting, till none is, or the run is stopped.
    void Work()
    {
        std::unique_lock<std::mutex> hold(lock_);
        while (!stop_) {
            const bool lastLeft = Count(ManyFilm::State::Waiting) == 1;
            const auto next = std::find_if(r_.Films.begin(), r_.Films.end(), [&](const ManyFilm& f) {
                return f.Now == ManyFilm::State::Waiting && (lastLeft || &f != &r_.Films[last_]);
            });
            if (next == r_.Films.end() || Stopped()) {
                // The film landing the total may be waiting for a film this job leaves unbegun.
                ended_.notify_all();
                return;
            }
            const auto n = static_cast<std::size_t>(next - r_.Films.begin());
            // The last to begin of a shared budget lands its total: it is fitted beside the
            // others, to its share as they stand, and once they have ended to what they left.
            if (o_.Shared && lastLeft && !live_)
                live_ = n;
            const std::uint64_t least = o_.Shared ? ShareAt(n) : 0;
            next->Now = ManyFilm::State::Running;
            Recount();
            FitOptions fitting = OptionsFor(n, next->Share);
            fitting.Least = least;
            if (live_ == n)
                fitting.Settle = [this, n] { return Settle(n); };
            if (o_.Shared)
                fitting.TakesSmallest = [this, n](std::uint64_t bytes) { return TakesSmallest(n, bytes); };
            KeepMeasuredPicture(n, fitting);
            // Its share of the cores among the films at work beside it as each run of FFmpeg
            // starts: the last, alone, has them all.
            if (r_.Jobs > 1)
                fitting.CoresNow = [this] { return std::max(1u, cores_ / static_cast<unsigned>(std::max(1, atWork_.load()))); };
            events_.Starting(r_, n);
            hold.unlock();
            std::optional<FitRecord> record;
            std::string failure;
            Exit status = Exit::Answer;
            try {
                record = fit::RunFit(fitting, services_, *each_[n], cancel_);
            } catch (const EStatus& e) {
                failure = e.what();
                status = e.Status;
            } catch (const fs::filesystem_error& e) {
                failure = std::string("a file could not be read or written: ") + e.what();
                status = Exit::NoAnswer;
            }
            hold.lock();
            Ended(n, std::move(record), failure, status);
            Recount();
            ended_.notify_all();
        }
    }

    // The films at work now and to come beside them, as far as the jobs take them.
    void Recount()
    {
        const auto running = Count(ManyFilm::State::Running);
        atWork_ = static_cast<int>(stop_ ? running : std::min<std::ptrdiff_t>(r_.Jobs, running + Count(ManyFilm::State::Waiting)));
    }

    // Film `n`, which its encoder made no smaller than its share, is that smallest file where
    // the others leave it room: those made as they came, those at work their shares, those to
    // come and the film landing the total their least. Fitting it again would make the same.
    bool TakesSmallest(std::size_t n, std::uint64_t bytes)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (stop_ || Stopped())
            return false;
        std::uint64_t room = o_.Size.Value;
        for (std::size_t i = 0; i < Films(); ++i) {
            const ManyFilm& f = r_.Films[i];
            if (i == n)
                continue;
            if (f.Delivered())
                room -= std::min(room, f.Bytes);
            else if (f.Now == ManyFilm::State::Running && live_ != i)
                room -= std::min(room, f.Share);
            else if (f.Now == ManyFilm::State::Waiting || live_ == i)
                room -= std::min(room, static_cast<std::uint64_t>(std::ceil(costs_[i].LeastBytes)));
        }
        if (bytes > room)
            return false;
        r_.Films[n].Share = bytes;
        r_.Films[n].ShareWhy = "the smallest its encoder made of it, the others giving it room";
        return true;
    }

    // The window of the film landing the total, once every other has ended: down to what keeps
    // the total in the budget's window, up to what the others left. Nothing where one failed:
    // it ends at its share, and the total is not landed. Stopped, it is not made.
    std::optional<Window> Settle(std::size_t n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        ended_.wait(hold, [&] {
            return Count(ManyFilm::State::Running) == 1 && (Count(ManyFilm::State::Waiting) == 0 || stop_ || Stopped());
        });
        if (Stopped())
            throw EStatus(Exit::Interrupted, std::string(Interrupted() ? "interrupted" : "cancelled") +
                                                 " as it waited for the films beside it; nothing of it is left behind");
        if (stop_ || Count(ManyFilm::State::Waiting) > 0 || Count(ManyFilm::State::Failed) > 0)
            return std::nullopt;
        std::uint64_t others = 0;
        for (std::size_t i = 0; i < Films(); ++i)
            if (i != n)
                others += r_.Films[i].Bytes;
        if (others >= o_.Size.Value)
            return std::nullopt;
        const Window now(o_.Size.Value - others, r_.Goal.Low > others ? r_.Goal.Low - others : 0);
        r_.Films[n].Share = now.Target;
        return now;
    }

    void Ended(std::size_t n, std::optional<FitRecord> record, const std::string& failure, Exit status)
    {
        ManyFilm& f = r_.Films[n];
        // The encoder makes this film no smaller than its share: the least it takes is what it
        // made, and the film is fitted again with that much taken from the others.
        if (!record && o_.Shared && each_[n]->Smallest && retried_[n] < 3 && status == Exit::NoAnswer) {
            // Room for the encoder's scatter about it, twice as much each time: near its least
            // rate it scatters by more than a per cent.
            const double room = 2 * CloseEnough * (1 << retried_[n]);
            ++retried_[n];
            FilmCost& c = costs_[n];
            c.LeastBytes = std::max(c.LeastBytes, std::ceil(static_cast<double>(*each_[n]->Smallest) * (1 + room)));
            each_[n]->Smallest.reset();
            f.Now = ManyFilm::State::Waiting;
            f.ShareWhy.clear();
            events_.Retrying(r_, n, failure);
            return;
        }
        if (record) {
            f.Now = ManyFilm::State::Made;
            f.Bytes = record->Bytes;
            f.Record = std::move(record);
        } else {
            f.Now = ManyFilm::State::Failed;
            f.Failure = failure;
            f.Status = status;
            // What is made stays; nothing more is begun, so that the next run has the budget
            // for this film still.
            stop_ = true;
        }
        events_.Done(r_, n);
    }

    const ManyOptions& o_;
    const InputNames& names_;
    const Services services_;
    ManyEvents& events_;
    const CancelToken* cancel_;
    ManyRecord r_;
    State state_;
    std::vector<std::string> fullNames_;
    std::vector<std::uint64_t> inputBytes_;
    std::vector<const Remembered*> remembered_;
    std::vector<bool> intact_, sameFit_;
    std::vector<FitPlan> plans_;
    std::vector<FilmCost> costs_;
    std::mutex lock_;
    std::vector<std::unique_ptr<OneAtATime>> each_;
    std::condition_variable ended_;
    std::vector<int> retried_;
    std::size_t last_ = 0;
    // The film landing the total of a shared budget, once begun.
    std::optional<std::size_t> live_;
    ShareBy by_ = ShareBy::Need;
    // The film scored furthest from a perfect score, where the shares follow the scores.
    std::size_t worst_ = SIZE_MAX;
    unsigned cores_ = 1;
    std::atomic<int> atWork_{1};
    bool stop_ = false;
};

} // namespace

ManyRecord RunMany(const ManyOptions& options, const Services& services, ManyEvents& events, const CancelToken* cancel)
{
    return ManyFit(options, services, events, cancel).Run();
}

std::vector<std::string> OutputsInTheWay(const ManyOptions& options, const Services& services)
{
    // Its events are never called: nothing is planned or encoded.
    class Unheard final : public ManyEvents {
    public:
        FitEvents& Of(std::size_t) override { throw std::logic_error("no film is fitted to find its outputs"); }
        void Measured(const ManyRecord&, std::size_t) override {}
        void Shared(const ManyRecord&) override {}
        void Starting(const ManyRecord&, std::size_t) override {}
        void Retrying(const ManyRecord&, std::size_t, const std::string&) override {}
        void Done(const ManyRecord&, std::size_t) override {}
    } unheard;
    return ManyFit(options, services, unheard, nullptr).InTheWay();
}

void ManyProgress::Starting(std::size_t n)
{
    if (!started_)
        started_ = std::chrono::steady_clock::now();
    films_[n].Running = true;
}

void ManyProgress::Progressed(std::size_t n, const RunProgress& p, double seconds)
{
    films_[n].Bar.Advance(p, seconds);
    films_[n].Now = RunLine(p);
}

void ManyProgress::Retrying(std::size_t n)
{
    // Fitted again from the start.
    films_[n].Running = false;
    films_[n].Bar.Reset();
}

void ManyProgress::Done(std::size_t n)
{
    films_[n].Running = false;
    films_[n].Now.clear();
    films_[n].Bar.Fill();
}

double ManyProgress::Of(const ManyRecord& r, std::size_t n) const
{
    return r.Films[n].Delivered() ? 1 : films_[n].Bar.Shown();
}

double ManyProgress::Whole(const ManyRecord& r)
{
    double all = 0, done = 0;
    for (std::size_t n = 0; n < r.Films.size() && n < films_.size(); ++n) {
        all += r.Films[n].Seconds;
        done += r.Films[n].Seconds * Of(r, n);
    }
    whole_ = std::max(whole_, all > 0 ? done / all : 0);
    return whole_;
}

std::optional<double> ManyProgress::SecondsLeft(const ManyRecord& r)
{
    const double share = Whole(r);
    if (!started_ || share <= 0.01)
        return std::nullopt;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - *started_).count();
    return elapsed / share * (1 - share);
}

} // namespace lumeto::fit
