// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief Measures the displays for the notch's placement.
 *
 * The display list, the choice of display and the placement arithmetic join this interface
 * with the notch's placement.
 */
class ScreenGeometryProviding
{
public:
    virtual ~ScreenGeometryProviding() = default;
};
