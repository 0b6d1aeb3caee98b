// SPDX-License-Identifier: MIT
#pragma once
// The fit window's view with what a probe's window never uses: a front end's probe window is
// its controls over this.

#include "ui/FitWindow.h"

namespace lumeto::test {

class ProbedFitView : public FitWindowView {
public:
    void ShowWindow() override {}
    void HideWindow() override {}
    std::optional<std::vector<std::string>> ChooseFilms(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseOutput(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseFfmpeg() override { return std::nullopt; }
    bool Ask(const std::string&) override { return false; }
    void SetItems(Control, const std::vector<std::string>&) override {}
    void SetProgress(int) override {}
    void SetRows(Control, const std::vector<BarRow>&) override {}
    void SetRow(Control, std::size_t, const BarRow&) override {}
    void AddLine(const std::string&) override {}
    void Post(std::function<void()>) override {}
    void ShowInFileManager(const std::string&) override {}
};

} // namespace lumeto::test
