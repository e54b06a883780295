// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExternalRequest.h"

#include "WindowAction.h"

#include "text/DisplayText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace
{
// Link text and command titles both pass through here before they enter the question, so the
// marking and the length cap apply alike to each.
QString shownValue(const QString &value)
{
    return DisplayText::marked(value, ExternalRequest::maximumShownValueLength);
}
} // namespace

QString ExternalRequest::describe(const TavikRoute &route, const std::optional<QString> &commandTitle)
{
    switch (route.kind()) {
    case TavikRoute::Kind::action: {
        // A known action is shown by its own title. An unknown name is still the link's text,
        // because parsing checks only the shape, so it is shown marked.
        const auto action = fromRawValue<WindowAction>(route.value());
        return QStringLiteral("move the focused window (") + (action ? title(*action) : shownValue(route.value())) + QLatin1Char(')');
    }
    case TavikRoute::Kind::workspace:
        // A workspace route has an empty value and carries only a UUID, so the phrase stays
        // general.
        return QStringLiteral("launch one of your workspaces");
    case TavikRoute::Kind::surface:
        // The surfaces by the names their features go by, so both read alike.
        if (route.value() == QLatin1String("vesk"))
            return QStringLiteral("open Tavikly Notch");
        if (route.value() == QLatin1String("shelf"))
            return QStringLiteral("open Tavikly Shelf");
        return QStringLiteral("open ") + shownValue(route.value());
    case TavikRoute::Kind::command:
        // The title is marked as well as the id, since a title can also hold text from elsewhere.
        return QStringLiteral("run the command \"") + shownValue(commandTitle.value_or(route.value())) + QLatin1Char('"');
    }
    return QString();
}

QString ExternalRequest::informativeText(const QString &description)
{
    return QStringLiteral("Another app or a web page asked ") + QStringLiteral("Tavikly") + QStringLiteral(" to ") + description
        + QStringLiteral(". Only allow it if you expected this.");
}

ExternalRequestDecision ExternalRequest::presentAlert(const QString &description)
{
    QMessageBox alert;
    alert.setTextFormat(Qt::PlainText);
    // Titled as its question: untitled, it would take the application's name, the main window's title.
    alert.setWindowTitle(QStringLiteral("Allow this Tavikly link?"));
    alert.setText(QStringLiteral("Allow this Tavikly link?"));
    // Has to come before the lookup below: QMessageBox creates the informative label only once
    // there is informative text. The label is found by Qt's internal object name, hence the null
    // test.
    alert.setInformativeText(informativeText(description));
    // The informative label detects rich text on its own; the description holds link text.
    if (auto *label = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QPushButton *cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Both allow buttons share AcceptRole, so the role cannot tell them apart; the answer is read
    // from clickedButton() instead.
    QPushButton *once = alert.addButton(QStringLiteral("Allow Once"), QMessageBox::AcceptRole);
    QPushButton *always = alert.addButton(QStringLiteral("Always Allow"), QMessageBox::AcceptRole);
    // Enter and Escape both land on Cancel, so a stray key press does not allow the link.
    alert.setDefaultButton(cancel);
    alert.setEscapeButton(cancel);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    alert.raise();
    alert.activateWindow();
    // Runs a nested event loop until the user answers, so other events, including further links,
    // can be handled before this returns.
    alert.exec();
    if (alert.clickedButton() == once)
        return ExternalRequestDecision::allowOnce;
    if (alert.clickedButton() == always)
        return ExternalRequestDecision::alwaysAllow;
    return ExternalRequestDecision::deny;
}
