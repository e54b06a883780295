// SPDX-License-Identifier: GPL-3.0-or-later
// tavik-silent-players: takes the session bus names it is given and never answers a call to
// them, as a hung player does. It prints "ready" once it holds them all, then waits to be ended
// without reading the bus again: every call stays queued for it until the caller gives up.
#include <systemd/sd-bus.h>

#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    sd_bus *bus = NULL;
    if (sd_bus_open_user(&bus) < 0) {
        fprintf(stderr, "no session bus\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (sd_bus_request_name(bus, argv[i], 0) < 0) {
            fprintf(stderr, "could not take %s\n", argv[i]);
            return 1;
        }
    }
    printf("ready\n");
    fflush(stdout);
    for (;;)
        pause();
}
