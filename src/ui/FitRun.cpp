// SPDX-License-Identifier: MIT
// The fit window's run, on a thread of its own: the engine's events turned into what the window
// shows, and posted to the window's thread.
#include "ui/FitWindow.h"

#include "fit/FitLines.h"
#include "fit/Rates.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace lumeto {

using fitwindow::Bytes;
using fitwindow::Control;
using fitwindow::FileName;
using fitwindow::Filled;

// What the engine tells of a film, turned on its own thread into the log's lines.
class TFitWindow::FilmLines : public fit::FitEvents {
public:
    // Gives every note a line end of its own before they go on as one text. A plan without notes
    // makes an empty text, which both kinds of Lines() below let pass without a trace.
    void Planned(const fit::FitPlan& plan) override
    {
        std::string notes;
        for (const std::string& note : plan.Notes)
            notes += note + '\n';
        Lines(notes);
    }
    // The reason goes on just as it came, with or without a line end: PostLines splits it into
    // lines, and Film::Lines adds the end where it is missing.
    void NotCopied(const fit::FitPlan&, const std::string& why) override { Lines(why); }
    void Scored(const fit::FitPlan&) override {}
    void Encoding(const fit::FitPlan& plan) override
    {
        std::ostringstream out;
        fit::WriteChoices(plan, out);
        Lines(out.str());
    }
    void Encoded(const fit::FitPlan& plan, const fit::LoopOutcome& sofar) override
    {
        std::ostringstream out;
        fit::WriteEncode(plan, sofar, out);
        Lines(out.str());
    }
    void SourceSizeInstead(const fit::FitPlan& plan, const fit::LoopOutcome& first, int width, int height) override
    {
        std::ostringstream out;
        out << fit::SourceSizeInsteadLine(plan, first, width, height) << '\n';
        fit::WritePicture(plan, out);
        Lines(out.str());
    }
    void Ended(const fit::FitPlan&, const fit::LoopOutcome&) override {}
    void Written(const fit::FitPlan& plan, const fit::FilmFacts& written) override
    {
        std::ostringstream out;
        fit::WriteWritten(plan, written, out);
        Lines(out.str());
    }
    void RunEnded() override {}

protected:
    // The one step in which the two kinds of run differ. Events posts the text at once, while
    // ManyEvents::Film holds it until Done posts it under the film's heading.
    virtual void Lines(std::string text) = 0;
};

namespace {

// Lines posted to the window's log.
void PostLines(FitWindowView& view, std::string text)
{
    if (text.empty())
        return;
    // The text is moved into the closure because that runs later, when this call has returned. The
    // view is held by reference only, so it has to be alive still when the lines are added.
    view.Post([&view, text = std::move(text)] {
        for (const std::string& line : SplitLines(text))
            view.AddLine(line);
    });
}

} // namespace

// One film's events, posted to the window's thread as they come.
class TFitWindow::Events final : public FilmLines {
public:
    Events(FitWindowView& view, TFitWindow& window) : view_(view), window_(window) {}

    void Progressed(const fit::RunProgress& p) override
    {
        // `p` is copied, since the engine's reference need not outlive this call.
        // TFitWindow::Progressed then runs on the window's thread and drops the news if no fit is
        // running any more.
        view_.Post([w = &window_, p] { w->Progressed(p); });
    }
    void Planned(const fit::FitPlan& plan) override
    {
        // partSeconds_ belongs to the window's thread, where Progressed reads it for the bar, so
        // it is set inside a post and not here. Only the number is captured, not the plan.
        view_.Post([w = &window_, seconds = plan.Seconds()] { w->partSeconds_ = seconds; });
        FilmLines::Planned(plan);
    }

private:
    void Lines(std::string text) override { PostLines(view_, std::move(text)); }

    FitWindowView& view_;
    TFitWindow& window_;
};

// Several films' events, one at a time whatever thread they come from: how far each has come and
// the whole worked out here, and what the window shows of them posted to its thread. Each film's
// lines wait for its end, so that films fitted side by side are told one after another.
class TFitWindow::ManyEvents final : public fit::ManyEvents {
public:
    ManyEvents(FitWindowView& view, std::size_t films, int language) : view_(view), language_(language), progress_(films)
    {
        // All films are made up front, each with the index it has in the record. Behind unique_ptr
        // they keep their addresses, so the references that Of() hands out and the owner each film
        // holds stay good.
        for (std::size_t n = 0; n < films; ++n)
            films_.push_back(std::make_unique<Film>(*this, n));
    }

    fit::FitEvents& Of(std::size_t n) override { return *films_[n]; }
    void Measured(const fit::ManyRecord& sofar, std::size_t n) override
    {
        // The address of the record is kept because a film's Progressed is given none, yet Show
        // needs it. The other calls that receive the record do the same before they use Show.
        record_ = &sofar;
        progress_.Measured(n);
        Show(n);
    }
    void Shared(const fit::ManyRecord& sofar) override
    {
        record_ = &sofar;
        std::ostringstream out;
        out << sofar.Films.size() << " films, " << Bytes(sofar.Goal.Target) << " bytes "
            << (sofar.Shared ? "for all of them, " + fit::SharedBy(sofar) + ":" : "for each:") << '\n';
        for (const fit::ManyFilm& f : sofar.Films)
            out << fit::SharedLine(f, sofar.Shared) << '\n';
        PostLines(view_, out.str());
        // The shares are settled for all films at once, so all rows change and not just one.
        for (std::size_t n = 0; n < sofar.Films.size(); ++n)
            Show(n);
    }
    void Starting(const fit::ManyRecord& sofar, std::size_t n) override
    {
        record_ = &sofar;
        progress_.Starting(n);
        Show(n);
    }
    void Retrying(const fit::ManyRecord& sofar, std::size_t n, const std::string& why) override
    {
        record_ = &sofar;
        progress_.Retrying(n);
        // What the first try said is dropped. Otherwise Done would print the lines of both tries
        // under one heading.
        films_[n]->Held.clear();
        PostLines(view_, "'" + sofar.Films[n].Input + "': " + why + "; it is fitted again, given that much");
        Show(n);
    }
    void Done(const fit::ManyRecord& sofar, std::size_t n) override
    {
        record_ = &sofar;
        progress_.Done(n);
        const fit::ManyFilm& f = sofar.Films[n];
        // The order of a film's block in the log: its heading, the lines held during the fit, the
        // delivery lines if it has a record, and the failure if it failed. Held is empty or ends
        // in a line end, so what follows starts on a line of its own.
        std::string lines = fit::FilmLine(f, n, sofar.Films.size(), sofar.Shared) + "\n" + films_[n]->Held;
        films_[n]->Held.clear();
        if (f.Record) {
            std::ostringstream last;
            fit::WriteDelivered(*f.Record, last);
            lines += last.str();
        }
        if (f.Now == fit::ManyFilm::State::Failed)
            lines += f.Failure + '\n';
        PostLines(view_, std::move(lines));
        Show(n);
    }

private:
    struct Film final : FilmLines {
        Film(ManyEvents& owner, std::size_t n) : Owner(owner), N(n) {}
        void Progressed(const fit::RunProgress& p) override
        {
            // Before the first call that brings a record the film's length is not known here, and
            // 0 is passed for it.
            Owner.progress_.Progressed(N, p, Owner.record_ ? Owner.record_->Films[N].Seconds : 0);
            Owner.Show(N);
        }
        void RunEnded() override { Owner.progress_.RunEnded(N); }
        // Keeps Held made of whole lines: "a" is added as "a" with a line end, a text that has one
        // already is added as it is, and an empty text adds nothing.
        void Lines(std::string text) override { Held += text + (text.empty() || text.back() == '\n' ? "" : "\n"); }

        ManyEvents& Owner;
        std::size_t N;
        std::string Held;
    };

    std::string Said(FitSay what, std::initializer_list<std::pair<std::string_view, std::string>> values) const
    {
        return Filled(FitText(what, language_), values);
    }

    // Film `n`'s row, the whole bar and the status line, as they stand now.
    void Show(std::size_t n)
    {
        // A film may report progress before a record has come; there is nothing to make a row from
        // then.
        if (!record_)
            return;
        const fit::ManyFilm& f = record_->Films[n];
        // The part done is a fraction, scaled to the bar's steps and cut down to a whole number:
        // with 1000 steps, 0.4567 would give 456.
        BarRow row{FileName(f.Input), static_cast<int>(progress_.Of(*record_, n) * ProgressSteps), {}};
        using State = fit::ManyFilm::State;
        switch (f.Now) {
        case State::Waiting:
            // Its need being measured, before any share.
            if (!progress_.Now(n).empty())
                row.State = progress_.Now(n);
            else
                row.State = f.Share ? Said(FitSay::ShareState, {{"bytes", Bytes(f.Share)}}) : std::string(FitText(FitSay::Waiting, language_));
            break;
        case State::Running:
            // A running film that has nothing to say yet shows its share, so that the row is not
            // left blank.
            row.State = progress_.Now(n).empty() ? Said(FitSay::ShareState, {{"bytes", Bytes(f.Share)}}) : progress_.Now(n);
            break;
        case State::Made:
            row.State = Said(FitSay::MadeState, {{"bytes", Bytes(f.Bytes)}});
            break;
        case State::Kept:
            row.State = Said(FitSay::KeptState, {{"bytes", Bytes(f.Bytes)}});
            break;
        case State::Failed:
            row.State = std::string(FitText(FitSay::NotMade, language_));
            break;
        }
        const double whole = progress_.Whole(*record_);
        const auto made = std::count_if(record_->Films.begin(), record_->Films.end(), [](const fit::ManyFilm& m) { return m.Delivered(); });
        // The share is cut, not rounded: with 2 of 5 films delivered and 0.437 of the whole done,
        // the line reads "2 of 5 films made, all 43 %".
        std::string status = Said(FitSay::FilmsMade, {{"made", std::to_string(made)},
                                                      {"films", std::to_string(record_->Films.size())},
                                                      {"share", std::to_string(static_cast<int>(whole * 100))}});
        // The time left is added only when there is an estimate.
        if (const auto left = progress_.SecondsLeft(*record_))
            status += ", " + fit::MinutesAndSeconds(*left) + " " + std::string(FitText(FitSay::Left, language_));
        // All values are worked out on the calling thread and carried by the closure, so the
        // window's thread reads neither progress_ nor the record. It captures the view and not
        // `this`: this object is local to Work and may be gone when the post runs.
        view_.Post([&view = view_, n, row = std::move(row), steps = static_cast<int>(whole * ProgressSteps), status = std::move(status)] {
            view.SetRow(Control::FilmsList, n, row);
            view.SetProgress(steps);
            view.SetText(Control::StatusLabel, status);
        });
    }

    FitWindowView& view_;
    int language_;
    fit::ManyProgress progress_;
    std::vector<std::unique_ptr<Film>> films_;
    // Not owned, and null until the first call that brings a record.
    const fit::ManyRecord* record_ = nullptr;
};

// Runs on worker_'s thread and touches no control itself. Each way out posts one closing call,
// FinishedMany, Finished or Failed, and that call joins this thread through Ended.
void TFitWindow::Work(const Request& request, const fit::Services& services, const std::shared_ptr<CancelToken>& cancel, int language)
{
    try {
        if (request.Many) {
            ManyEvents events(view_, request.Many->Films.size(), language);
            // The record is shared with the posted closure, since this function returns, and its
            // locals go, without waiting for the window's thread to run it.
            auto record = std::make_shared<fit::ManyRecord>(fit::RunMany(*request.Many, services, events, cancel.get()));
            view_.Post([this, record] { FinishedMany(record); });
            return;
        }
        Events events(view_, *this);
        auto record = std::make_shared<fit::FitRecord>(fit::RunFit(request.One, services, events, cancel.get()));
        view_.Post([this, record] { Finished(record); });
    } catch (const std::exception& e) {
        // The message is copied because `e` ends with the handler. Whether the run was cancelled
        // is read here, so that Failed can tell a stop the user asked for from an error.
        view_.Post([this, message = std::string(e.what()), stopped = cancel->Cancelled()] { Failed(message, stopped); });
    } catch (...) {
        // An exception that left a thread's function would end the whole program, so whatever is
        // not a std::exception is caught as well.
        view_.Post([this, stopped = cancel->Cancelled()] { Failed("unknown error", stopped); });
    }
}

} // namespace lumeto
