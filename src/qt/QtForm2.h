// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog in Qt: the controls of its table, shown modally over the main window.

#include "qt/QtControls.h"
#include "ui/Unit2.h"

#include <QDialog>

namespace lumeto {

class QtForm1;

class QtForm2 : public QDialog, public QtControls<TuningDialogView, TForm2> {
    Q_OBJECT
public:
    QtForm2(QtForm1& main, TForm2& handlers);

    // TuningDialogView
    Rect Frame() const override;
    void ShowModal() override;
    void Close() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QtForm1& main_;
};

} // namespace lumeto
