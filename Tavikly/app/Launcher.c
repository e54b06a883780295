/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * tavikly: the command users and the desktop entry run.
 *
 * "--help", "--version" and an unknown option are answered here, before anything else (see
 * CommandLine.h). When Tavikly already runs for this user (someone owns "com.zelmor.Tavik" on
 * the session bus), the links among the arguments are handed to it with OpenURLs and this
 * process exits 0; nothing of the graphical application is loaded for that. Otherwise, and for
 * the permission report, the application itself is started in this process with the same
 * arguments: it claims the name, or forwards when another first start won the race.
 *
 * A running Tavikly holds a lock on its running mark ($XDG_RUNTIME_DIR/com.zelmor.Tavik.running).
 * When nobody holds it, the application is started at once: the bus is not asked, and sd-bus
 * (libsystemd and the libraries it needs) is not even loaded, which a start would pay for.
 *
 * TAVIK_APP_PATH (set at build time) is the application's absolute path: beside this launcher
 * in the build tree, under libexec when installed. The launcher links only libc; libsystemd is
 * loaded to hand links over.
 */
#include "CommandLine.h"
#include "LinkArguments.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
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

/* sd-bus, loaded when links are to be handed over. */
static struct {
    __typeof__(&sd_bus_open_user) open_user;
    __typeof__(&sd_bus_message_new_method_call) message_new_method_call;
    __typeof__(&sd_bus_message_set_auto_start) message_set_auto_start;
    __typeof__(&sd_bus_message_open_container) message_open_container;
    __typeof__(&sd_bus_message_append_basic) message_append_basic;
    __typeof__(&sd_bus_message_close_container) message_close_container;
    __typeof__(&sd_bus_message_unref) message_unref;
    __typeof__(&sd_bus_call) call;
    __typeof__(&sd_bus_error_free) error_free;
    __typeof__(&sd_bus_error_has_name) error_has_name;
    __typeof__(&sd_bus_flush_close_unref) flush_close_unref;
} sd;

static int loadSdBus(void)
{
    void *library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 0;
#define TAVIK_RESOLVE(field, symbol)                                                                                           \
    if (!(*(void **)&sd.field = dlsym(library, #symbol)))                                                                          \
        return 0;
    TAVIK_RESOLVE(open_user, sd_bus_open_user)
    TAVIK_RESOLVE(message_new_method_call, sd_bus_message_new_method_call)
    TAVIK_RESOLVE(message_set_auto_start, sd_bus_message_set_auto_start)
    TAVIK_RESOLVE(message_open_container, sd_bus_message_open_container)
    TAVIK_RESOLVE(message_append_basic, sd_bus_message_append_basic)
    TAVIK_RESOLVE(message_close_container, sd_bus_message_close_container)
    TAVIK_RESOLVE(message_unref, sd_bus_message_unref)
    TAVIK_RESOLVE(call, sd_bus_call)
    TAVIK_RESOLVE(error_free, sd_bus_error_free)
    TAVIK_RESOLVE(error_has_name, sd_bus_error_has_name)
    TAVIK_RESOLVE(flush_close_unref, sd_bus_flush_close_unref)
#undef TAVIK_RESOLVE
    return 1;
}

/* Whether a running Tavikly may hold its running mark: 0 only when nobody does. */
static int mayBeRunning(void)
{
    const char *folder = getenv("XDG_RUNTIME_DIR");
    char path[4096];
    if (!folder || !*folder || snprintf(path, sizeof path, "%s/%s.running", folder, serviceName) >= (int)sizeof path)
        return 1;
    const int mark = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (mark < 0)
        return errno != ENOENT;
    const int held = flock(mark, LOCK_SH | LOCK_NB) != 0;
    close(mark);
    return held;
}

static int startApplication(char **argv)
{
    execv(TAVIK_APP_PATH, argv);
    fprintf(stderr, "tavikly: cannot start %s: %s\n", TAVIK_APP_PATH, strerror(errno));
    return 127;
}

/* Says which argument cannot be handed over and why; 0 when every link can. */
static int refuseUnsendableLinks(char **argv)
{
    for (char **argument = argv + 1; *argument; ++argument) {
        if (!tavik_is_link_argument(*argument))
            continue;
        unsigned long offset = 0;
        unsigned long codePoint = 0;
        const enum tavik_link_fault fault = tavik_link_argument_fault(*argument, &offset, &codePoint);
        if (fault == TAVIK_LINK_SENDABLE)
            continue;
        fprintf(stderr, "tavikly: argument %d, ", (int)(argument - argv));
        tavik_quote_argument(stderr, *argument);
        if (fault == TAVIK_LINK_NOT_UTF8)
            fprintf(stderr, ", is not valid UTF-8 text at byte %lu", offset + 1);
        else
            fprintf(stderr, ", cannot be sent: it holds U+%04lX at byte %lu, a Unicode noncharacter, which D-Bus messages "
                            "from this launcher cannot carry",
                    codePoint, offset + 1);
        fputs("; no links were opened\n", stderr);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    (void)argc;
    /* Answered without starting or calling Tavikly. */
    const int answered = tavik_answer_command_line(argv);
    if (answered >= 0)
        return answered;
    /* The permission report never talks to a running instance. */
    for (char **argument = argv + 1; *argument; ++argument) {
        if (strcmp(*argument, "--permission-doctor") == 0)
            return startApplication(argv);
    }
    /* A link the bus cannot carry is not handed over, and neither are the others: the user sees
     * which one and why, and can run the rest again. Checked whether or not Tavikly runs, so a
     * link is refused or taken the same way every time. */
    if (refuseUnsendableLinks(argv))
        return 2;

    /* Without sd-bus the application hands the links over itself. */
    if (!mayBeRunning() || !loadSdBus())
        return startApplication(argv);

    sd_bus *bus = NULL;
    if (sd.open_user(&bus) < 0)
        return startApplication(argv); /* no session bus: the application says so itself */

    sd_bus_message *call = NULL;
    int r = sd.message_new_method_call(bus, &call, serviceName, objectPath, interfaceName, "OpenURLs");
    /* Only a running instance may take the call; nothing is started on the bus's behalf. */
    if (r >= 0)
        r = sd.message_set_auto_start(call, 0);
    if (r >= 0)
        r = sd.message_open_container(call, 'a', "s");
    int failedArgument = 0;
    for (char **argument = argv + 1; r >= 0 && *argument; ++argument) {
        if (tavik_is_option_argument(*argument))
            argument += tavik_option_value_count(*argument, argument[1]);
        else if (tavik_is_link_argument(*argument)) {
            r = sd.message_append_basic(call, 's', *argument);
            if (r < 0)
                failedArgument = (int)(argument - argv);
        }
    }
    if (r >= 0)
        r = sd.message_close_container(call);
    if (r < 0) {
        if (failedArgument)
            fprintf(stderr, "tavikly: cannot put argument %d into the message for the running Tavikly: %s; no links were opened\n",
                    failedArgument, strerror(-r));
        else
            fprintf(stderr, "tavikly: cannot prepare the links for the running Tavikly: %s; no links were opened\n", strerror(-r));
        sd.message_unref(call);
        sd.flush_close_unref(bus);
        return 1;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = NULL;
    r = sd.call(bus, call, forwardTimeoutUsec, &error, &reply);
    sd.message_unref(call);
    sd.message_unref(reply);
    if (r >= 0) {
        sd.error_free(&error);
        sd.flush_close_unref(bus);
        for (char **argument = argv + 1; *argument; ++argument) {
            if (tavik_is_option_argument(*argument))
                argument += tavik_option_value_count(*argument, argument[1]);
            else if (!tavik_is_link_argument(*argument))
                fprintf(stderr, "tavikly: ignored \"%s\": not a link\n", *argument);
        }
        return 0;
    }
    const int nobodyRuns = sd.error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN)
        || sd.error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    if (!nobodyRuns)
        fprintf(stderr, "tavikly: the running Tavikly did not take the links: %s\n",
                error.message ? error.message : strerror(-r));
    sd.error_free(&error);
    sd.flush_close_unref(bus);
    return nobodyRuns ? startApplication(argv) : 1;
}
