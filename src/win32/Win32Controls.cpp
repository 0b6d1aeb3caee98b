// SPDX-License-Identifier: MIT
#include "win32/Win32ControlsImpl.h"

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/FitWindow.h"

namespace lumeto {

template class Win32Controls<MainWindowView, TForm1>;
template class Win32Controls<TuningDialogView, TForm2>;
template class Win32Controls<FitWindowView, TFitWindow>;

} // namespace lumeto
