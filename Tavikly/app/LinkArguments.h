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

/* Why a link cannot be handed to a running Tavikly: links travel as D-Bus strings, which must
 * be well-formed UTF-8, and sd-bus also refuses the Unicode noncharacters in them. */
enum tavik_link_fault {
    TAVIK_LINK_SENDABLE = 0,
    TAVIK_LINK_NOT_UTF8, /* no well-formed UTF-8 at the byte offset */
    TAVIK_LINK_NONCHARACTER, /* a noncharacter (U+FDD0–U+FDEF, U+xFFFE, U+xFFFF) at the byte offset */
};

/* Decodes the UTF-8 sequence at \a p into \a codePoint; its length, or 0 when it is malformed
 * (overlong forms, surrogates and values past U+10FFFF are). */
static inline int tavik_utf8_sequence(const unsigned char *p, unsigned long *codePoint)
{
    unsigned long c = *p;
    int length;
    unsigned long minimum;
    if (c < 0x80) {
        *codePoint = c;
        return 1;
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
    *codePoint = c;
    return length;
}

static inline int tavik_is_noncharacter(unsigned long codePoint)
{
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

/* Whether \a argument can be handed over; on a fault, where it is (\a offset, in bytes) and, for
 * a noncharacter, which (\a codePoint). */
static inline enum tavik_link_fault tavik_link_argument_fault(const char *argument, unsigned long *offset,
                                                              unsigned long *codePoint)
{
    const unsigned char *start = (const unsigned char *)argument;
    for (const unsigned char *p = start; *p;) {
        unsigned long c = 0;
        const int length = tavik_utf8_sequence(p, &c);
        *offset = (unsigned long)(p - start);
        if (!length)
            return TAVIK_LINK_NOT_UTF8;
        if (tavik_is_noncharacter(c)) {
            *codePoint = c;
            return TAVIK_LINK_NONCHARACTER;
        }
        p += length;
    }
    return TAVIK_LINK_SENDABLE;
}

#ifdef __cplusplus
}
#endif
