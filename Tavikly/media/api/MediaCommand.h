// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

//! A transport command for the source of the shown session; never stored, so it has no raw value.
enum class MediaCommand { previous, playPause, next };
