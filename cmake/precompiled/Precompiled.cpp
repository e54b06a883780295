// SPDX-License-Identifier: GPL-3.0-or-later
// The one source of the target that owns the shared precompiled header; it compiles nothing else.
