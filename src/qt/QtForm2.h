// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog in Qt: the controls of its table, wired to the shared handlers.

#include "Controls.h"
#include "Unit2.h"

#include <QDialog>

namespace lumeto {

class QtForm1;

class QtForm2 : public QDialog, public QtControls<TuningDialogView, TForm2> {
    Q_OBJECT
public:
    QtForm2(QtForm1& main, TForm2& handlers);

    // TuningDialogView
    WindowRect Frame() const override;
    void ShowModal() override;
    void Close() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QtForm1& main_;
    TForm2& handlers_;
};

} // namespace lumeto
