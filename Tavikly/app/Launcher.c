/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * tavikly: the command users and the desktop entry run.
 *
 * When Tavikly already runs for this user (someone owns "com.zelmor.Tavik" on the session
 * bus), the links among the arguments are handed to it with OpenURLs and this process exits 0;
 * nothing of the graphical application is loaded for that. Otherwise, and for the permission
 * report, the application itself is started in this process with the same arguments: it
 * claims the name, or forwards when another first start won the race.
 *
 * TAVIK_APP_PATH (set at build time) is the application's absolute path: beside this launcher
 * in the build tree, under libexec when installed. The launcher links only libsystemd.
 */
#include "LinkArguments.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#ifndef TAVIK_APP_PATH
#error "TAVIK_APP_PATH must name the application's executable"
#endif

static const char serviceName[] = "com.zelmor.Tavik";
static const char objectPath[] = "/com/zelmor/Tavik";
static const char interfaceName[] = "com.zelmor.Tavik";
/* As long as the application itself waits for a running instance to take its links. */
static const uint64_t forwardTimeoutUsec = 5 * 1000 * 1000;

static int startApplication(char **argv)
{
    execv(TAVIK_APP_PATH, argv);
    fprintf(stderr, "tavikly: cannot start %s: %s\n", TAVIK_APP_PATH, strerror(errno));
    return 127;
}

/* Whether \a text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF). */
static int isUtf8(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    while (*p) {
        unsigned int c = *p;
        int length;
        unsigned int minimum;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, c &= 0x07;
        } else {
            return 0;
        }
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return 0;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        p += length;
    }
    return 1;
}

int main(int argc, char **argv)
{
    (void)argc;
    /* The permission report never talks to a running instance. */
    for (char **argument = argv + 1; *argument; ++argument) {
        if (strcmp(*argument, "--permission-doctor") == 0)
            return startApplication(argv);
    }
    /* A link that is no text cannot be handed over; say which, and hand over nothing. */
    for (char **argument = argv + 1; *argument; ++argument) {
        if (tavik_is_link_argument(*argument) && !isUtf8(*argument)) {
            fprintf(stderr, "tavikly: argument %d is not valid UTF-8 text; no links were opened\n", (int)(argument - argv));
            return 2;
        }
    }

    sd_bus *bus = NULL;
    if (sd_bus_open_user(&bus) < 0)
        return startApplication(argv); /* no session bus: the application says so itself */

    sd_bus_message *call = NULL;
    int r = sd_bus_message_new_method_call(bus, &call, serviceName, objectPath, interfaceName, "OpenURLs");
    /* Only a running instance may take the call; nothing is started on the bus's behalf. */
    if (r >= 0)
        r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'a', "s");
    for (char **argument = argv + 1; r >= 0 && *argument; ++argument) {
        if (tavik_is_link_argument(*argument))
            r = sd_bus_message_append_basic(call, 's', *argument);
    }
    if (r >= 0)
        r = sd_bus_message_close_container(call);
    if (r < 0) {
        fprintf(stderr, "tavikly: cannot prepare the links for the running Tavikly: %s\n", strerror(-r));
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        return 1;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = NULL;
    r = sd_bus_call(bus, call, forwardTimeoutUsec, &error, &reply);
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    if (r >= 0) {
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
        for (char **argument = argv + 1; *argument; ++argument) {
            if (!tavik_is_link_argument(*argument) && !tavik_is_option_argument(*argument))
                fprintf(stderr, "tavikly: ignored \"%s\": not a link\n", *argument);
        }
        return 0;
    }
    const int nobodyRuns = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN)
        || sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    if (!nobodyRuns)
        fprintf(stderr, "tavikly: the running Tavikly did not take the links: %s\n",
                error.message ? error.message : strerror(-r));
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return nobodyRuns ? startApplication(argv) : 1;
}
