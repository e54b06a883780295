// SPDX-License-Identifier: GPL-3.0-or-later
// A window that starts a drag of the URLs given on its command line when the left button is
// pressed on it and moved, and prints how the drag ended ("dropped copy", "dropped none").
#include <QApplication>
#include <QCommandLineParser>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace
{
// Turns mouse input into a drag and reports its progress on standard output. main builds the
// window from the command line; a left press records where it happened, and a later move far
// enough from there starts the drag. The drag runs inside the move handler, which returns only
// once it has ended, so "dragging" comes before the matching "dropped" line.
class DragSource final : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls)
        : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("tavik-test-dragsource"));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x30, 0x60, 0xa0));
        setPalette(colours);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Distance is horizontal plus vertical: with a start distance of 10, a move by (6, 3) is
        // ignored and one by (6, 4) starts the drag.
        if (!(event->buttons() & Qt::LeftButton) || m_dragging
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // exec() below runs its own event loop, so moves delivered meanwhile must not start a
        // second drag.
        m_dragging = true;
        // Neither object is deleted here: the drag owns its mime data, and Qt disposes of the
        // drag.
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        std::printf("dragging\n");
        // Output to a pipe is buffered, and without the flush a reader would not see this line
        // while exec() blocks.
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped %s\n", action == Qt::CopyAction ? "copy" : "none");
        std::fflush(stdout);
        m_dragging = false;
    }

private:
    QList<QUrl> m_urls;
    QPoint m_pressedAt;
    bool m_dragging = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("url"), QStringLiteral("A URL to drag (repeatable)."), QStringLiteral("url")});
    parser.addOption({QStringLiteral("geometry"), QStringLiteral("Where the window goes: X,Y,W,H."), QStringLiteral("geometry")});
    parser.process(application);

    QList<QUrl> urls;
    for (const QString &url : parser.values(QStringLiteral("url")))
        urls << QUrl(url);
    DragSource source(urls);
    // Without the option this is one empty part, so the default size applies; "10,20,300,200" puts
    // a 300 by 200 window at (10, 20).
    const QStringList parts = parser.value(QStringLiteral("geometry")).split(u',');
    if (parts.size() == 4)
        source.setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    else
        source.resize(200, 120);
    source.show();
    return application.exec();
}
