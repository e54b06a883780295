// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowServicesModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>


/*!
 * \brief The window-gap setting as the settings section shows and edits it.
 *
 * The slider covers 0 to 32 in steps of 1 and writes the setting at once. The gap is stored as
 * given and may have been written elsewhere, so the slider and the label show it clamped to that
 * range (a non-finite gap as 0, or 32 when it is positive infinity); the stored value is not
 * touched until the slider moves.
 */
class WindowManagerSettingsModel : public WindowServicesModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY gapChanged)
    Q_PROPERTY(QString gapLabel READ gapLabel NOTIFY gapChanged)
    Q_PROPERTY(double minimumGap READ minimumGap CONSTANT)
    Q_PROPERTY(double maximumGap READ maximumGap CONSTANT)

public:
    static constexpr double minimumGapValue = 0;
    static constexpr double maximumGapValue = 32;

    //! \a gap in the slider's range: NaN and negative infinity as 0, positive infinity as 32.
    [[nodiscard]] static double sliderValue(double gap);
    //! The clamped gap truncated towards zero, then " pt": 8.0 reads "8 pt", 12.7 "12 pt".
    [[nodiscard]] static QString gapLabel(double gap);

    explicit WindowManagerSettingsModel(QObject *parent = nullptr);


    [[nodiscard]] double gap() const;
    //! Writes the setting; a value outside the slider's range is clamped to it.
    void setGap(double gap);
    [[nodiscard]] QString gapLabel() const { return gapLabel(storedGap()); }
    [[nodiscard]] double minimumGap() const { return minimumGapValue; }
    [[nodiscard]] double maximumGap() const { return maximumGapValue; }

Q_SIGNALS:
    void gapChanged();

protected:
    QList<QMetaObject::Connection> watch(WindowViewServices &services) override;
    void servicesReplaced() override;

private:
    [[nodiscard]] double storedGap() const;

};
