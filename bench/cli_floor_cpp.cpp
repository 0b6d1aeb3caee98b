// SPDX-License-Identifier: MIT
// A second floor for lumeto-cli: the same line printed by a C++ program, which loads the shared
// C++ library as every C++ program of the system does.
#include <iostream>

int main()
{
    std::cout << "950781 bps  950 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)\n";
    return 0;
}
