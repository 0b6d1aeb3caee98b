// SPDX-License-Identifier: MIT
#pragma once
// A stand-in for a window's handler class with the very bindings of the real one, each handler
// noting by name that it ran: a front end built over a probe shows whether every event of the
// window's tables reaches its handler, whatever the handlers themselves do. A binding added to
// a window's tables is probed without a line written here.

#include "ui/Bindings.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lumeto::test {

inline const char* EventName(Event on)
{
    switch (on) {
    case Event::Activate: return "Activate";
    case Event::Change: return "Change";
    case Event::Exit: return "Exit";
    case Event::Pick: return "Pick";
    case Event::Click: return "Click";
    case Event::Close: return "Close";
    case Event::Escape: return "Escape";
    }
    return "?";
}

// What a front end must raise for one binding, and the name its probe handler notes.
template <typename Id>
struct ProbedBinding {
    enum class Input { Plain, Pointer, Drop };
    Id Control;
    Input Kind;
    Event On; // for Plain
    std::string Name;
};

template <typename Form>
class Probe;

template <typename Form>
constexpr std::size_t PointerCount()
{
    if constexpr (requires { HandlerTables<Form>::Pointer; })
        return std::size(HandlerTables<Form>::Pointer);
    return 0;
}

template <typename Form>
constexpr std::size_t DropCount()
{
    if constexpr (requires { HandlerTables<Form>::Drops; })
        return std::size(HandlerTables<Form>::Drops);
    return 0;
}

// Every binding of the real window's tables, in their order.
template <typename Form>
std::vector<ProbedBinding<typename Form::Control>> BindingsOf()
{
    using Id = typename Form::Control;
    using P = ProbedBinding<Id>;
    std::vector<P> all;
    const auto name = [](Id c) { return std::string(TableOf(c)[c].Name); };
    for (const auto& b : HandlerTables<Form>::Events)
        all.push_back({b.Control, P::Input::Plain, b.On, name(b.Control) + " " + EventName(b.On)});
    if constexpr (PointerCount<Form>() > 0)
        for (const auto& b : HandlerTables<Form>::Pointer)
            all.push_back({b.Control, P::Input::Pointer, Event::Click, name(b.Control) + " pointer"});
    if constexpr (DropCount<Form>() > 0)
        for (const auto& b : HandlerTables<Form>::Drops)
            all.push_back({b.Control, P::Input::Drop, Event::Click, name(b.Control) + " drop"});
    return all;
}

template <typename Form>
class Probe {
public:
    using Control = typename Form::Control;

    // The names of the bindings whose handlers ran, in order.
    std::vector<std::string> Ran;

    template <std::size_t I>
    void OnEvent()
    {
        Ran.push_back(BindingsOf<Form>()[I].Name);
    }
    template <std::size_t I>
    void OnPointer(int, int)
    {
        Ran.push_back(BindingsOf<Form>()[std::size(HandlerTables<Form>::Events) + I].Name);
    }
    template <std::size_t I>
    bool OnDrop(std::span<const DroppedItem>)
    {
        Ran.push_back(BindingsOf<Form>()[std::size(HandlerTables<Form>::Events) + PointerCount<Form>() + I].Name);
        return true;
    }
};

template <typename Form, std::size_t... I>
constexpr auto ProbeEvents(std::index_sequence<I...>)
{
    using Id = typename Form::Control;
    return std::array<Binding<Probe<Form>, Id>, sizeof...(I)>{Binding<Probe<Form>, Id>{
        HandlerTables<Form>::Events[I].Control, HandlerTables<Form>::Events[I].On, &Probe<Form>::template OnEvent<I>}...};
}

template <typename Form, std::size_t... I>
constexpr auto ProbePointer(std::index_sequence<I...>)
{
    using Id = typename Form::Control;
    return std::array<PointerBinding<Probe<Form>, Id>, sizeof...(I)>{
        PointerBinding<Probe<Form>, Id>{HandlerTables<Form>::Pointer[I].Control, &Probe<Form>::template OnPointer<I>}...};
}

inline bool TakesAnything(std::span<const DroppedItem>) { return true; }

// The main window's view with what a probe's window never uses: a front end's probe window is
// its controls over this.
class ProbedMainView : public MainWindowView {
public:
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
    bool CanPlaceWindows() const override { return true; }
    PressedBy LastPress() const override { return PressedBy::Pointer; }
    void PopupCdMenu(int, int) override {}
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2&) override { return nullptr; }
    void OpenFit(const FitStart&) override {}
};

class ProbedDialogView : public TuningDialogView {
public:
    void ShowModal() override {}
    void Close() override {}
};

template <typename Form, std::size_t... I>
constexpr auto ProbeDrops(std::index_sequence<I...>)
{
    using Id = typename Form::Control;
    return std::array<DropBinding<Probe<Form>, Id>, sizeof...(I)>{DropBinding<Probe<Form>, Id>{
        HandlerTables<Form>::Drops[I].Control, &Probe<Form>::template OnDrop<I>, &TakesAnything}...};
}

} // namespace lumeto::test

namespace lumeto {

template <typename Form>
struct HandlerTables<test::Probe<Form>> {
    static constexpr auto Events =
        test::ProbeEvents<Form>(std::make_index_sequence<std::size(HandlerTables<Form>::Events)>{});
    static constexpr auto Pointer = test::ProbePointer<Form>(std::make_index_sequence<test::PointerCount<Form>()>{});
    static constexpr auto Drops = test::ProbeDrops<Form>(std::make_index_sequence<test::DropCount<Form>()>{});
};

} // namespace lumeto
