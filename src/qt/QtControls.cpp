// SPDX-License-Identifier: MIT
#include "qt/QtControlsImpl.h"

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/FitWindow.h"

namespace lumeto {

template class QtControls<MainWindowView, TForm1>;
template class QtControls<TuningDialogView, TForm2>;
template class QtControls<FitWindowView, TFitWindow>;

} // namespace lumeto
