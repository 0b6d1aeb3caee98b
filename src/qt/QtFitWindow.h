// SPDX-License-Identifier: MIT
#pragma once
// The fit window in Qt: the controls of its table, beside the main window and not modal; the
// engine's events reach it through Qt's queue.

#include "qt/QtControls.h"
#include "ui/FitWindow.h"

#include <QDialog>

namespace lumeto {

class QtFitWindow : public QDialog, public QtControls<FitWindowView, TFitWindow> {
    Q_OBJECT
public:
    QtFitWindow(QWidget* main, fit::Services services, RegistryFactory registry);
    ~QtFitWindow() override;

    TFitWindow& Logic() { return logic_; }

    // FitWindowView
    void ShowWindow() override;
    void HideWindow() override;
    std::optional<std::vector<std::string>> ChooseFilms(const std::string& current) override;
    std::optional<std::string> ChooseOutput(const std::string& suggested) override;
    std::optional<std::string> ChooseFolder(const std::string& current) override;
    std::optional<std::string> ChooseFfmpeg() override;
    bool Ask(const std::string& question) override;
    void SetItems(Control list, const std::vector<std::string>& items) override;
    void SetProgress(int steps) override;
    void SetRows(Control bars, const std::vector<BarRow>& rows) override;
    void SetRow(Control bars, std::size_t n, const BarRow& row) override;
    void AddLine(const std::string& line) override;
    void Post(std::function<void()> task) override;
    void ShowInFileManager(const std::string& path) override;

private:
    TFitWindow logic_;
};

} // namespace lumeto
