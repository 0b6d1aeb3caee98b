// SPDX-License-Identifier: MIT
#pragma once
// Several films fitted at once: each to a size of its own, or all under one budget shared by
// what each needs; side by side on the machine's cores; every film made kept whole where the
// run is stopped, and taken up again by the run after it.

#include "fit/FitPlan.h"
#include "fit/Fitting.h"
#include "fit/Given.h"
#include "fit/Progress.h"
#include "fit/Services.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumeto {
class CancelToken;
}

namespace lumeto::fit {

struct ManyOptions {
    // Every option but the film, its output and its size, for each film alike.
    FitOptions Each;
    std::vector<std::string> Films;
    std::string Folder;
    Given<std::uint64_t> Size;
    // One budget for all of them; else Size for each.
    bool Shared = true;
    // The outputs' ending (".mp4"); empty: each film's own where fit writes it, else ".mkv".
    std::string Ending;
    // Films encoded at once; 0: what the machine's cores serve best.
    int Jobs = 0;
    // Keep the films an earlier run made wherever they are within their shares now, though that
    // run was for another size: the same command run again keeps them all the same.
    bool Resume = false;
    // What the front end calls the options only several films have.
    std::string ResumeName = "--resume";
};

struct ManyFilm {
    std::string Input, Output;
    double Seconds = 0;
    // Its video's bit/s at the encoder's one quality, where it was measured.
    double NeedBps = 0;
    // What its SSIM gains for twice its video's bytes about its share by need, where scored.
    std::optional<double> ScoreSlope;
    // The target it was given, and why.
    std::uint64_t Share = 0;
    std::string ShareWhy;
    enum class State { Waiting, Running, Made, Kept, Failed } Now = State::Waiting;
    // Its output is there: made by this run, or kept from the one before.
    bool Delivered() const { return Now == State::Made || Now == State::Kept; }
    std::optional<FitRecord> Record;
    std::uint64_t Bytes = 0;
    // Why it has no output, and how that ends the run.
    std::string Failure;
    Exit Status = Exit::Answer;
};

struct ManyRecord {
    std::vector<ManyFilm> Films;
    bool Shared = true;
    // The budget's window where it is shared, else each film's.
    Window Goal;
    int Jobs = 1;
    // The shares follow what a byte buys each film's score, not only what each needs.
    bool Scored = false;
    // The bytes of the films made and kept.
    std::uint64_t Bytes() const;
    // How the run ends: the first failure's status, an interrupt before any.
    Exit Status() const;
};

class ManyEvents {
public:
    virtual ~ManyEvents() = default;
    // Film `n`'s own events. Every call, of these and of the ones below, is made one at a time,
    // whatever thread it comes from.
    virtual FitEvents& Of(std::size_t n) = 0;
    // What film `n` needs is measured.
    virtual void Measured(const ManyRecord& sofar, std::size_t n) = 0;
    // Every film's share is known, before any is encoded; a film's own may move as those before
    // it end.
    virtual void Shared(const ManyRecord& sofar) = 0;
    virtual void Starting(const ManyRecord& sofar, std::size_t n) = 0;
    // The encoder made film `n` no smaller than its share (`why`): it is fitted again, given the
    // least it can be made in, and the films still to come share the rest.
    virtual void Retrying(const ManyRecord& sofar, std::size_t n, const std::string& why) = 0;
    // Made, or failed.
    virtual void Done(const ManyRecord& sofar, std::size_t n) = 0;
};

// The outputs' names in `folder`, each film's own name with `ending` (empty: the film's own
// where fit writes it, else ".mkv"): "-fit" added where that would be a film itself, "-2", "-3"
// where films of the same name from different folders would share one.
std::vector<std::string> OutputNames(const std::vector<std::string>& films, const std::string& folder, const std::string& ending);

// The films encoded at once that serve `cores` best, as measured: two at the least, and a job
// for each four cores past eight.
int JobsFor(unsigned cores, std::size_t films);

// The file in a folder of fitted films that tells the next run what this one made.
inline constexpr const char* ManyStateFile = ".lumeto-fit.json";

// How far each film of a run has come, and all of them, weighed by their lengths: what a front
// end shows of every film at work and of the whole, told by the run's events as they come.
class ManyProgress {
public:
    explicit ManyProgress(std::size_t films) : films_(films) {}
    void Measured(std::size_t n) { films_[n].Bar.AtLeast(0.1); }
    void Starting(std::size_t n);
    // Film `n` at `p`, one pass of it `seconds` long.
    void Progressed(std::size_t n, const RunProgress& p, double seconds);
    void RunEnded(std::size_t n) { films_[n].Now.clear(); }
    void Retrying(std::size_t n);
    void Done(std::size_t n);

    // From 0 to 1; a film kept or made is whole. A film fitted again starts again from nothing,
    // but the whole only goes forward.
    double Of(const ManyRecord& r, std::size_t n) const;
    double Whole(const ManyRecord& r);
    // Once enough of the whole is done to tell.
    std::optional<double> SecondsLeft(const ManyRecord& r);
    // Film `n`'s run under way and how far it is ("encode 1 40 %"); empty between runs.
    const std::string& Now(std::size_t n) const { return films_[n].Now; }
    bool AtWork(std::size_t n) const { return films_[n].Running || !films_[n].Now.empty(); }

private:
    struct Film {
        ForwardBar Bar;
        bool Running = false;
        std::string Now;
    };
    std::vector<Film> films_;
    double whole_ = 0;
    std::optional<std::chrono::steady_clock::time_point> started_;
};

// The outputs there already that no fit of these films into its folder made as it left them:
// what RunMany refuses to replace unless told to.
std::vector<std::string> OutputsInTheWay(const ManyOptions& options, const Services& services);

// Raises EStatus for what stops the run before any film is encoded: the options, a film that
// cannot be read, a budget that cannot give each film its least. Every film's own failure is in
// its record.
ManyRecord RunMany(const ManyOptions& options, const Services& services, ManyEvents& events, const CancelToken* cancel);

} // namespace lumeto::fit
