// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog in Qt, wired to the shared handlers.

#include "Controls.h"
#include "Unit2.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumeto {

class QtForm1;

class QtForm2 : public QDialog, public QtControls<TuningDialogView> {
    Q_OBJECT
public:
    QtForm2(QtForm1& main, TForm2& handlers);

    // TuningDialogView
    WindowRect Frame() const override;
    void ShowModal() override;
    void Close() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Run(DialogHandler handler);

    QtForm1& main_;
    TForm2& handlers_;
};

} // namespace lumeto
