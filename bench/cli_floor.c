/* SPDX-License-Identifier: MIT */
/* The floor for lumeto-cli's start-up: a C program that prints one line and exits. */
#include <stdio.h>

int main(void)
{
    puts("950781 bps  950 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)");
    return 0;
}
