// SPDX-License-Identifier: MIT
// A window that drags one file the way a file manager does: press on it and move, and it hands
// the file's URI over XDND as text/uri-list. For the end-to-end tests, moved with xdotool.
// usage: drag_source FILE LEFT TOP
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(const QString& file) : QLabel(file), url_(QUrl::fromLocalFile(file)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* mime = new QMimeData;
        mime->setUrls({url_});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl url_;
    QPoint pressed_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 160, 60);
    source.show();
    return app.exec();
}
