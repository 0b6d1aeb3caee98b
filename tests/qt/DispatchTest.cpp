// SPDX-License-Identifier: MIT
// Every binding of both windows' tables, raised in the Qt front end as the toolkit raises it,
// reaches its handler and no other.
#include "support/Probes.h"
#include "support/TempFolder.h"
#include "qt/UiTestSupport.h"
#include "qt/QtControlsImpl.h"
#include "support/ProbedFitView.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <fstream>

using namespace lumeto;
using namespace lumeto::test;

namespace lumeto {
template class QtControls<ProbedMainView, Probe<TForm1>>;
template class QtControls<ProbedDialogView, Probe<TForm2>>;
template class QtControls<ProbedFitView, Probe<TFitWindow>>;
} // namespace lumeto

namespace {

class ProbedMainWindow : public QWidget, public QtControls<ProbedMainView, Probe<TForm1>> {
public:
    ProbedMainWindow() : QWidget(nullptr, Qt::Window), QtControls(static_cast<QWidget&>(*this), mainwindow::Controls)
    {
        Build(Handlers);
    }
    Probe<TForm1> Handlers;
};

class ProbedDialog : public QDialog, public QtControls<ProbedDialogView, Probe<TForm2>> {
public:
    ProbedDialog() : QDialog(nullptr, Qt::Dialog), QtControls(static_cast<QWidget&>(*this), tuningdialog::Controls)
    {
        Build(Handlers);
    }
    Probe<TForm2> Handlers;
};

class ProbedFitWindow : public QDialog, public QtControls<ProbedFitView, Probe<TFitWindow>> {
public:
    ProbedFitWindow() : QDialog(nullptr, Qt::Window), QtControls(static_cast<QWidget&>(*this), fitwindow::Controls)
    {
        Build(Handlers);
    }
    Probe<TFitWindow> Handlers;
};

void DropFile(QWidget& window, const std::filesystem::path& file)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the window refused the file while it was dragged";
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);
}

// Raises the binding's event the way Qt gets it from a user or the desktop.
template <typename Window, typename Id>
void Raise(Window& w, const ProbedBinding<Id>& b, const std::filesystem::path& file)
{
    using In = typename ProbedBinding<Id>::Input;
    QWidget* widget = w.Widget(b.Control);
    if (b.Kind == In::Pointer) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), widget->mapToGlobal(QPointF(3, 4)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        return;
    }
    if (b.Kind == In::Drop) {
        DropFile(*widget, file);
        return;
    }
    switch (b.On) {
    case Event::Activate:
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        break;
    case Event::Close:
        widget->close();
        break;
    case Event::Escape:
        // From the field that has the focus, which has no use for it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget, Qt::Key_Escape);
        break;
    case Event::Change:
        QTest::keyClicks(widget, "7");
        break;
    case Event::Exit:
        widget->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(widget, Qt::Key_Tab);
        break;
    case Event::Pick:
        widget->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(widget, Qt::Key_Down);
        break;
    case Event::Click:
        if (auto* item = w.template Widget<QAction>(b.Control))
            item->trigger();
        else // on the box or circle: a caption is not there yet to click on
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        break;
    }
}

// Each binding raised in a window of its own, which is shown and active but for the start-up
// binding, which is what showing raises.
template <typename Window, typename Form>
void ExpectEveryBindingReachesItsHandler()
{
    const TempFolder folder;
    const std::filesystem::path file = folder / "encoded.avi";
    std::ofstream(file, std::ios::binary) << "x";
    for (const auto& b : BindingsOf<Form>()) {
        SCOPED_TRACE(b.Name);
        Window w;
        const bool startup = b.Kind == ProbedBinding<typename Form::Control>::Input::Plain && b.On == Event::Activate;
        if (!startup) {
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            MakeActive(&w);
            // Clicking a control leaves the field that has the keyboard: leave it first.
            if (QWidget* target = w.Widget(b.Control); target && target != &w)
                target->setFocus(Qt::OtherFocusReason);
            w.Handlers.Ran.clear(); // what showing the window and that ran
        }
        Raise(w, b, file);
        EXPECT_EQ(w.Handlers.Ran, std::vector<std::string>{b.Name});
    }
}

} // namespace

TEST(Dispatch, EveryBindingOfTheMainWindowReachesItsHandlerInQt)
{
    ExpectEveryBindingReachesItsHandler<ProbedMainWindow, TForm1>();
}

TEST(Dispatch, EveryBindingOfTheTuningDialogReachesItsHandlerInQt)
{
    ExpectEveryBindingReachesItsHandler<ProbedDialog, TForm2>();
}

TEST(Dispatch, EveryBindingOfTheFitWindowReachesItsHandlerInQt)
{
    ExpectEveryBindingReachesItsHandler<ProbedFitWindow, TFitWindow>();
}
