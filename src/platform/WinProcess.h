// SPDX-License-Identifier: MIT
#pragma once
// How another program is found and its command line written on Windows, for RunProgram.

#include <optional>
#include <string>

namespace lumeto {

// The full name of `program` ("ffprobe.exe") in the first folder of PATH that holds it; the
// current folder is not searched, so a film's folder cannot plant one.
std::optional<std::wstring> FindOnPath(const std::wstring& program);

// One argument as the C run time's parser (CommandLineToArgvW's rules) reads it back.
std::wstring QuoteArgument(const std::wstring& argument);

} // namespace lumeto
