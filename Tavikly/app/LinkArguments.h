/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/*
 * Which command-line arguments are links. Shared by the launcher (C) and the application (C++),
 * so both read the same arguments as links.
 *
 * A link begins with a URL scheme and its colon: a letter, then letters, digits, "+", "-" or
 * ".", then ":". Options ("-x", "--x") and their values ("xcb" after "-platform", ":1" after
 * "-display") are never links; an argument of any other shape is neither and is ignored with a
 * warning.
 */

#ifdef __cplusplus
extern "C" {
#endif

static inline int tavik_is_ascii_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* Non-zero when \a argument has the shape of a link. */
static inline int tavik_is_link_argument(const char *argument)
{
    const unsigned char *p = (const unsigned char *)argument;
    if (!tavik_is_ascii_letter(*p))
        return 0;
    for (++p; *p; ++p) {
        if (*p == ':')
            return 1;
        if (!tavik_is_ascii_letter(*p) && !(*p >= '0' && *p <= '9') && *p != '+' && *p != '-' && *p != '.')
            return 0;
    }
    return 0;
}

/* Non-zero when \a argument is an option (begins with "-"). */
static inline int tavik_is_option_argument(const char *argument)
{
    return argument[0] == '-';
}

#ifdef __cplusplus
}
#endif
