/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/*
 * The options of "tavikly", read alike by the launcher (C) and the application (C++), each
 * before it starts anything or calls a running Tavikly: "--help" (or "-h") and "--version"
 * are answered at once with exit status 0, and an option that neither Tavikly nor the toolkit
 * knows is refused with the usage and exit status 2. The first of these three that appears
 * decides; without any, the process goes on.
 *
 * Known besides Tavikly's own: the options Qt and its X11 platform read, as "-name" or
 * "--name", some of them with the next argument as their value. Arguments that are neither
 * options nor links are left for the caller, which ignores them with a warning.
 */

#include "LinkArguments.h"

#include <stdio.h>
#include <string.h>

#ifndef TAVIK_VERSION
#error "TAVIK_VERSION must name the version"
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum tavik_command {
    TAVIK_COMMAND_RUN = 0, /* no answer asked for: start, or hand the links over */
    TAVIK_COMMAND_HELP,
    TAVIK_COMMAND_VERSION,
    TAVIK_COMMAND_UNKNOWN_OPTION,
};

/* Tavikly's own options, whole arguments. */
static const char *const tavik_own_options[] = {
    "--permission-doctor", "--skip-onboarding", "--force-setup", "--seed-marketing-screenshots",
    "--open-clipboard-after-seed", "--show-switcher", NULL,
};
/* Tavikly's own options that carry their value after "=". */
static const char *const tavik_own_prefixes[] = {"--open-section=", NULL};
/* The toolkit's options that take the next argument as their value (named without the dashes). */
static const char *const tavik_toolkit_options_with_value[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "geometry", "title", "icon", "session", "style", "stylesheet", "display", "name", "visual", NULL,
};
/* The toolkit's options without a value, and those that carry it after "=". */
static const char *const tavik_toolkit_flags[] = {"reverse", "testability", "widgetcount", "nograb", "dograb", NULL};
static const char *const tavik_toolkit_prefixes[] = {"style=", "stylesheet=", "qmljsdebugger=", NULL};

static inline int tavik_listed(const char *const *list, const char *argument)
{
    for (; *list; ++list) {
        if (strcmp(*list, argument) == 0)
            return 1;
    }
    return 0;
}

static inline int tavik_prefix_listed(const char *const *list, const char *argument)
{
    for (; *list; ++list) {
        if (strncmp(*list, argument, strlen(*list)) == 0)
            return 1;
    }
    return 0;
}

/* The toolkit's name of \a argument ("-platform" and "--platform" are both "platform"), or NULL
 * when it is no option. */
static inline const char *tavik_toolkit_name(const char *argument)
{
    if (argument[0] != '-')
        return NULL;
    return argument[1] == '-' ? argument + 2 : argument + 1;
}

/* How many of the arguments after option \a argument are its value (0 or 1); \a next is the
 * argument that follows, or NULL. */
static inline int tavik_option_value_count(const char *argument, const char *next)
{
    if (!next)
        return 0;
    /* The report's file, when one is named. */
    if (strcmp(argument, "--permission-doctor") == 0)
        return next[0] != '-';
    const char *name = tavik_toolkit_name(argument);
    return name && tavik_listed(tavik_toolkit_options_with_value, name);
}

/* Non-zero when option \a argument is one Tavikly or the toolkit reads. */
static inline int tavik_is_known_option(const char *argument)
{
    if (tavik_listed(tavik_own_options, argument) || tavik_prefix_listed(tavik_own_prefixes, argument))
        return 1;
    const char *name = tavik_toolkit_name(argument);
    return name && *name
        && (tavik_listed(tavik_toolkit_options_with_value, name) || tavik_listed(tavik_toolkit_flags, name)
            || tavik_prefix_listed(tavik_toolkit_prefixes, name));
}

/* What \a argv (NULL-terminated, the program first) asks for; for an unknown option, its index
 * in \a unknownIndex. */
static inline enum tavik_command tavik_read_command(char **argv, int *unknownIndex)
{
    for (int i = 1; argv[i]; ++i) {
        const char *argument = argv[i];
        if (argument[0] != '-')
            continue;
        if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0)
            return TAVIK_COMMAND_HELP;
        if (strcmp(argument, "--version") == 0)
            return TAVIK_COMMAND_VERSION;
        if (!tavik_is_known_option(argument)) {
            if (unknownIndex)
                *unknownIndex = i;
            return TAVIK_COMMAND_UNKNOWN_OPTION;
        }
        i += tavik_option_value_count(argument, argv[i + 1]);
    }
    return TAVIK_COMMAND_RUN;
}

/* Longest part of an argument quoted in a message, in bytes. */
enum { tavik_quoted_argument_bytes = 160 };

/* Writes \a argument in double quotes to \a out: printable ASCII as it is, anything else escaped
 * (\uXXXX for a character, \xHH for a stray byte), so that a message never carries terminal
 * controls or invisible text; cut after tavik_quoted_argument_bytes. */
static inline void tavik_quote_argument(FILE *out, const char *argument)
{
    const unsigned char *start = (const unsigned char *)argument;
    fputc('"', out);
    for (const unsigned char *p = start; *p;) {
        if (p - start >= tavik_quoted_argument_bytes) {
            fputs("...", out);
            break;
        }
        unsigned long c = 0;
        const int length = tavik_utf8_sequence(p, &c);
        if (!length) {
            fprintf(out, "\\x%02X", *p);
            ++p;
            continue;
        }
        if (c == '"' || c == '\\')
            fprintf(out, "\\%c", (int)c);
        else if (c >= 0x20 && c < 0x7F)
            fputc((int)c, out);
        else if (c <= 0xFFFF)
            fprintf(out, "\\u%04lX", c);
        else
            fprintf(out, "\\U%08lX", c);
        p += length;
    }
    fputc('"', out);
}

static inline void tavik_print_usage(FILE *out)
{
    fputs("Usage: tavikly [OPTION]... [LINK]...\n"
          "Starts Tavikly, or hands the links to the Tavikly already running for this user.\n"
          "\n"
          "Links:\n"
          "  tavikly://action/NAME         a window action: leftHalf, maximize, nextDisplay, undo, ...\n"
          "  tavikly://surface/NAME        the notch (vesk) or the shelf\n"
          "  tavikly://workspace/ID        a workspace\n"
          "  tavikly://command/ID          any command by its id\n"
          "Each link asks first unless links are allowed without asking.\n"
          "\n"
          "Options:\n"
          "  -h, --help                    show this help and exit\n"
          "      --version                 show the version and exit\n"
          "      --permission-doctor [FILE]\n"
          "                                write the permission report as JSON to FILE (or standard\n"
          "                                output) and exit, without starting Tavikly\n"
          "      --skip-onboarding         start as if setup had been completed\n"
          "      --force-setup             run setup again\n"
          "      --open-section=NAME       show the main window's section: dashboard, windows,\n"
          "                                clipboard, workspaces, shelf, permissions or settings\n"
          "      --open-clipboard-after-seed\n"
          "                                show the clipboard section\n"
          "      --show-switcher           show the window switcher after the main window\n"
          "      --seed-marketing-screenshots\n"
          "                                fill the history, workspaces and shelf with examples\n"
          "The start options count only when Tavikly is not running yet. Qt's own options\n"
          "(-platform, -display, -style, ...) are accepted too.\n",
          out);
}

static inline void tavik_print_version(FILE *out)
{
    fputs("Tavikly " TAVIK_VERSION "\n", out);
}

/*
 * Answers what \a argv asks for: the help or the version on standard output, or, for an unknown
 * option, a message and the usage on standard error. Returns the process's exit status, or -1
 * when nothing was asked and the process goes on.
 */
static inline int tavik_answer_command_line(char **argv)
{
    int unknownIndex = 0;
    switch (tavik_read_command(argv, &unknownIndex)) {
    case TAVIK_COMMAND_HELP:
        tavik_print_usage(stdout);
        return fflush(stdout) == 0 ? 0 : 1;
    case TAVIK_COMMAND_VERSION:
        tavik_print_version(stdout);
        return fflush(stdout) == 0 ? 0 : 1;
    case TAVIK_COMMAND_UNKNOWN_OPTION:
        fputs("tavikly: unknown option ", stderr);
        tavik_quote_argument(stderr, argv[unknownIndex]);
        fputs("\n\n", stderr);
        tavik_print_usage(stderr);
        return 2;
    case TAVIK_COMMAND_RUN:
        break;
    }
    return -1;
}

#ifdef __cplusplus
}
#endif
