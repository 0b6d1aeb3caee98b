// SPDX-License-Identifier: MIT
// Keystroke to answer: a digit typed into the real length field and erased again, each key
// running the change rule, the engine and both result labels; and the language switch.
#include "qt/UiStyle.h"
#include "qt/QtForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include <benchmark/benchmark.h>

namespace {

using M = lumeto::mainwindow::Control;
using D = lumeto::tuningdialog::Control;

lumeto::QtForm1& Form()
{
    static lumeto::QtForm1* form = [] {
        auto* f = new lumeto::QtForm1;
        f->show();
        // The start-up sequence runs when the window is first exposed.
        if (!QTest::qWaitForWindowExposed(f))
            std::abort();
        f->Widget<QLineEdit>(M::Edit1)->setFocus();
        QTest::keyClicks(f->Widget<QLineEdit>(M::Edit1), "9");
        return f;
    }();
    return *form;
}

// Each iteration presses two keys: report the time of one.
void PressTwoKeys(benchmark::State& state, QWidget* target, Qt::Key first, Qt::Key second, const char* counter)
{
    for (auto _ : state) {
        QTest::keyClick(target, first);
        QTest::keyClick(target, second);
    }
    state.counters[counter] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Keystroke(benchmark::State& state)
{
    lumeto::QtForm1& form = Form();
    PressTwoKeys(state, form.Widget<QLineEdit>(M::Edit1), Qt::Key_0, Qt::Key_Backspace, "ns_per_keystroke");
    benchmark::DoNotOptimize(form.Widget<QLabel>(M::Label7)->text());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The toolkit's floor: the same keys into a bare line edit that nothing listens to.
void BM_KeystrokeBareLineEdit(benchmark::State& state)
{
    static QLineEdit* edit = [] {
        auto* e = new QLineEdit;
        e->show();
        e->setText(QStringLiteral("9"));
        return e;
    }();
    PressTwoKeys(state, edit, Qt::Key_0, Qt::Key_Backspace, "ns_per_keystroke");
}
BENCHMARK(BM_KeystrokeBareLineEdit)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Lumeto's own share of a keystroke: the field's text changes without a key event, so only the
// change rule, the engine and the labels run.
void BM_AnswerAfterTextChange(benchmark::State& state)
{
    lumeto::QtForm1& form = Form();
    const QString texts[] = {QStringLiteral("90"), QStringLiteral("9")};
    for (auto _ : state) {
        form.Widget<QLineEdit>(M::Edit1)->setText(texts[0]);
        form.Widget<QLineEdit>(M::Edit1)->setText(texts[1]);
    }
    state.counters["ns_per_change"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(form.Widget<QLabel>(M::Label7)->text());
}
BENCHMARK(BM_AnswerAfterTextChange)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_LanguageSwitch(benchmark::State& state)
{
    PressTwoKeys(state, Form().Widget<QComboBox>(M::ComboBox1), Qt::Key_Up, Qt::Key_Down, "ns_per_switch");
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumeto::ApplyAppStyle(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
